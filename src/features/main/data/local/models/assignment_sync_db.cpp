#include "features/main/data/local/models/assignment_sync_db.h"

#include "features/common/utils/text_form.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/models/db_payload.h"

namespace
{

[[noreturn]] void refuse(const char* problem)
{
    throw BoxFormatError(std::string("AssignmentSyncDb ") + problem);
}

const QList<BoxValue>& listOf(const BoxValue& value, qsizetype multipleOf)
{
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

qint64 integerOf(const BoxValue& value)
{
    if (value.kind() != BoxValue::Kind::integer)
        refuse("holds a number that is not an integer");
    return *value.toInteger();
}

BoxValue assignmentsValue(const QList<Assignment>& assignments)
{
    QList<BoxValue> texts;
    for (const Assignment& assignment : assignments)
        texts << BoxValue::text(assignment.sensorName) << BoxValue::text(assignment.athleteId);
    return BoxValue::list(std::move(texts));
}

QList<Assignment> assignmentsOf(const BoxValue& value)
{
    const QList<BoxValue>& texts = listOf(value, 2);
    QList<Assignment> assignments;
    for (qsizetype i = 0; i < texts.size(); i += 2)
        assignments.append(Assignment{textOf(texts[i]), textOf(texts[i + 1]), std::nullopt});
    return assignments;
}

} // namespace

QString AssignmentSyncDb::toString() const
{
    return QStringLiteral("AssignmentSyncDb(") + state.toString() + QLatin1Char(')');
}

AssignmentSyncDb AssignmentSyncDbAdapter::readRecord(BoxReader& reader) const
{
    const DbPayloadReader fields(reader, "AssignmentSyncDb");
    AssignmentSyncState state;
    state.lastChange = integerOf(fields.required(0));
    if (!fields.required(1).isNull())
        state.base = AssignmentSyncState::Base{assignmentsOf(fields.required(1)), fields.textOrEmpty(2)};
    const QList<BoxValue>& pending = listOf(fields.required(3), 2);
    for (qsizetype i = 0; i < pending.size(); i += 2)
        state.pending.insert(textOf(pending[i]), integerOf(pending[i + 1]));
    state.writerId = fields.textOrEmpty(4);
    state.lastWrite = integerOf(fields.required(5));
    for (const BoxValue& write : listOf(fields.required(6), 1)) {
        const QList<BoxValue>& parts = listOf(write, 4);
        if (parts.size() != 4)
            refuse("holds an unanswered write of the wrong shape");
        state.unanswered.append({integerOf(parts[0]), integerOf(parts[1]), textOf(parts[2]), assignmentsOf(parts[3])});
    }
    return {state};
}

void AssignmentSyncDbAdapter::writeRecord(BoxWriter& writer, const AssignmentSyncDb& record) const
{
    const AssignmentSyncState& state = record.state;
    QList<BoxValue> pending;
    for (auto it = state.pending.cbegin(); it != state.pending.cend(); ++it)
        pending << BoxValue::text(it.key()) << BoxValue::integer(it.value());
    QList<BoxValue> unanswered;
    for (const AssignmentSyncState::Write& write : state.unanswered) {
        unanswered << BoxValue::list({BoxValue::integer(write.number), BoxValue::integer(write.change),
                                      BoxValue::text(write.readUpdateTime), assignmentsValue(write.entries)});
    }
    DbPayloadWriter(writer, 7)
        .field(0, BoxValue::integer(state.lastChange))
        .field(1, state.base ? assignmentsValue(state.base->entries) : BoxValue())
        .field(2, BoxValue::text(state.base ? state.base->updateTime : QString()))
        .field(3, BoxValue::list(std::move(pending)))
        .field(4, BoxValue::text(state.writerId))
        .field(5, BoxValue::integer(state.lastWrite))
        .field(6, BoxValue::list(std::move(unanswered)));
}
