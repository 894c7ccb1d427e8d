/*
 * Reads and writes the stored AssignmentSyncState: last change number, optional base update time,
 * pending and intended changes per sensor, writer id, last mark and unanswered writes. Every value
 * read is checked for its kind and list shape, and a mismatch throws BoxFormatError. A record
 * whose pending changes sit in field 3 as name and number pairs without athlete ids is also
 * accepted; map later fills those ids from the local assignments. After reading, fitNumbers brings
 * change numbers and marks into the range this build stores.
 */
#include "features/main/data/local/models/assignment_sync_db.h"

#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/models/db_payload.h"

#include <algorithm>

namespace
{

using Change = AssignmentSyncState::Change;

// Every format failure goes through here with the record name prefixed; being noreturn lets the
// value-returning helpers below call it on their failing path.
[[noreturn]] void refuse(const char* problem)
{
    throw BoxFormatError(std::string("AssignmentSyncDb ") + problem);
}

const QList<BoxValue>& listOf(const BoxValue& value, qsizetype multipleOf)
{
    // A size that is not a multiple means a partial entry at the end, e.g. 7 items read as triples
    // are refused; with multipleOf 1 only the kind is checked.
    if (value.kind() != BoxValue::Kind::list || value.items()->size() % multipleOf != 0)
        refuse("holds a list of the wrong shape");
    return *value.items();
}

QString textOf(const BoxValue& value)
{
    if (value.kind() != BoxValue::Kind::text)
        refuse("holds a sensor, athlete or time that is not a text");
    return *value.toText();
}

std::optional<QString> optionalTextOf(const BoxValue& value)
{
    // Null means none; any other value that is not text refuses the record.
    return value.isNull() ? std::nullopt : std::optional(textOf(value));
}

qint64 integerOf(const BoxValue& value)
{
    if (value.kind() != BoxValue::Kind::integer)
        refuse("holds a number that is not an integer");
    return *value.toInteger();
}

// Changes as one list of sensor name, change number and athlete id (null for a removal) in turn.
QMap<QString, Change> changesOf(const BoxValue* value)
{
    QMap<QString, Change> changes;
    // A field that is absent yields no changes, as for a record without field 8.
    if (!value)
        return changes;
    const QList<BoxValue>& parts = listOf(*value, 3);
    for (qsizetype i = 0; i < parts.size(); i += 3)
        changes.insert(textOf(parts[i]), Change{integerOf(parts[i + 1]), optionalTextOf(parts[i + 2])});
    return changes;
}

BoxValue changesValue(const QMap<QString, Change>& changes)
{
    QList<BoxValue> parts;
    // QMap iterates in key order, so the list is written sorted by sensor name.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        parts << BoxValue::text(it.key()) << BoxValue::integer(it->number)
              << (it->athleteId ? BoxValue::text(*it->athleteId) : BoxValue());
    }
    return BoxValue::list(std::move(parts));
}

bool isChangeNumber(qint64 number)
{
    return number >= 0 && number <= AssignmentSyncState::maxNumber;
}

// Unlike a change number, a mark must be positive; 0 stands for no mark.
bool isMark(qint64 number)
{
    return number > 0 && number <= AssignmentSyncState::maxNumber;
}

// Numbers the changes anew from 1, in their order, when one of them lies beyond what this build
// stores; drops a write whose mark does.
void fitNumbers(AssignmentSyncState& state)
{
    // lastChange is ranked together with every other number so that the order among all of them
    // survives renumbering.
    QList<qint64> numbers{state.lastChange};
    for (const Change& change : std::as_const(state.pending))
        numbers << change.number;
    for (const Change& change : std::as_const(state.intended))
        numbers << change.number;
    for (const AssignmentSyncState::Write& write : std::as_const(state.unanswered))
        numbers << write.change;
    if (!std::all_of(numbers.begin(), numbers.end(), isChangeNumber)) {
        // Each number becomes its rank among the distinct values: with lastChange 5 and pending
        // numbers 3 and -1, the sorted list is -1, 3, 5, so -1 becomes 1, 3 becomes 2 and
        // lastChange becomes 3.
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        const auto renumbered = [&](qint64 number) {
            return qint64(std::lower_bound(numbers.cbegin(), numbers.cend(), number) - numbers.cbegin()) + 1;
        };
        for (Change& change : state.pending)
            change.number = renumbered(change.number);
        for (Change& change : state.intended)
            change.number = renumbered(change.number);
        for (AssignmentSyncState::Write& write : state.unanswered)
            write.change = renumbered(write.change);
        state.lastChange = numbers.size();
    }
    // Runs even when no renumbering was needed: writes whose mark is 0 or out of range are
    // dropped.
    state.unanswered.removeIf([](const AssignmentSyncState::Write& write) { return !isMark(write.mark); });
    if (state.lastMark != 0 && !isMark(state.lastMark))
        state.lastMark = 0;
}

} // namespace

AssignmentSyncState AssignmentSyncDb::map(const std::function<QList<Assignment>()>& local) const
{
    // Records whose pending changes carried athlete ids are returned as stored, without calling
    // local.
    if (!pendingValuesUnknown)
        return state;
    AssignmentSyncState known = state;
    const QList<Assignment> assignments = local();
    // Each pending sensor takes the athlete id of its local assignment, or none when there is no
    // assignment for it; local is read only once.
    for (auto it = known.pending.begin(); it != known.pending.end(); ++it) {
        it->athleteId.reset();
        for (const Assignment& assignment : assignments) {
            if (assignment.sensorName == it.key())
                it->athleteId = assignment.athleteId; // the last one, as the store keeps it
        }
    }
    return known;
}

QString AssignmentSyncDb::toString() const
{
    return QStringLiteral("AssignmentSyncDb(") + state.toString() + QLatin1Char(')');
}

AssignmentSyncDb AssignmentSyncDbAdapter::readRecord(BoxReader& reader) const
{
    const DbPayloadReader fields(reader, "AssignmentSyncDb");
    AssignmentSyncDb record;
    AssignmentSyncState& state = record.state;
    state.lastChange = integerOf(fields.required(0));
    const BoxValue* earlierBase = fields.optional(1);
    // When field 1 is present, it alone decides whether there is a base (not null means yes);
    // otherwise a text in field 2 does. Either way, the base's update time comes from field 2,
    // reading "" when that field is missing.
    if (earlierBase ? !earlierBase->isNull() : fields.optionalText(2).has_value())
        state.base = AssignmentSyncState::Base{fields.textOrEmpty(2)};
    if (const BoxValue* pending = fields.optional(7)) {
        state.pending = changesOf(pending);
    } else {
        // Here pending is a flat list of sensor name and change number pairs, so the athlete ids
        // are unknown until map fills them.
        const QList<BoxValue>& parts = listOf(fields.required(3), 2);
        for (qsizetype i = 0; i < parts.size(); i += 2)
            state.pending.insert(textOf(parts[i]), Change{integerOf(parts[i + 1]), std::nullopt});
        record.pendingValuesUnknown = true;
    }
    state.intended = changesOf(fields.optional(8));
    state.writerId = fields.textOrEmpty(4);
    state.lastMark = integerOf(fields.required(5));
    // Each unanswered write is a list of mark, change number and read update time; a fourth item
    // is accepted and ignored, and writeRecord writes three.
    for (const BoxValue& write : listOf(fields.required(6), 1)) {
        const QList<BoxValue>& parts = listOf(write, 1);
        if (parts.size() != 3 && parts.size() != 4)
            refuse("holds an unanswered write of the wrong shape");
        state.unanswered.append({integerOf(parts[0]), integerOf(parts[1]), textOf(parts[2])});
    }
    // Runs last, once all numbers are read, since renumbering needs the whole set.
    fitNumbers(state);
    return record;
}

void AssignmentSyncDbAdapter::writeRecord(BoxWriter& writer, const AssignmentSyncDb& record) const
{
    const AssignmentSyncState& state = record.state;
    QList<BoxValue> unanswered;
    for (const AssignmentSyncState::Write& write : state.unanswered) {
        unanswered << BoxValue::list(
            {BoxValue::integer(write.mark), BoxValue::integer(write.change), BoxValue::text(write.readUpdateTime)});
    }
    // Seven fields are written, and fields 1 and 3 are not among them, so reading back this record
    // takes the field 2 base path and the field 7 pending path.
    DbPayloadWriter(writer, 7)
        .field(0, BoxValue::integer(state.lastChange))
        .field(2, state.base ? BoxValue::text(state.base->updateTime) : BoxValue())
        .field(4, BoxValue::text(state.writerId))
        .field(5, BoxValue::integer(state.lastMark))
        .field(6, BoxValue::list(std::move(unanswered)))
        .field(7, changesValue(state.pending))
        .field(8, changesValue(state.intended));
}
