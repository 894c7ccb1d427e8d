#include "features/main/data/local/models/assignment_sync_db.h"

#include "features/common/utils/text_form.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/models/db_payload.h"

namespace
{

const QList<BoxValue>& listField(const DbPayloadReader& fields, quint8 index)
{
    const BoxValue& value = fields.required(index);
    if (value.kind() != BoxValue::Kind::list || value.items()->size() % 2 != 0)
        throw BoxFormatError("AssignmentSyncDb field " + std::to_string(index) + " is not a list of pairs");
    return *value.items();
}

QString textItem(const BoxValue& value)
{
    if (value.kind() != BoxValue::Kind::text)
        throw BoxFormatError("AssignmentSyncDb holds a sensor or athlete that is not a text");
    return *value.toText();
}

} // namespace

AssignmentSyncDb AssignmentSyncDb::fromState(const AssignmentSyncState& state)
{
    AssignmentSyncDb record;
    record.lastChange = state.lastChange;
    if (state.base) {
        record.base.emplace();
        for (const Assignment& entry : state.base->entries)
            *record.base << entry.sensorName << entry.athleteId;
        record.baseUpdateTime = state.base->updateTime;
    }
    for (auto it = state.pending.cbegin(); it != state.pending.cend(); ++it)
        record.pending.append({it.key(), it.value()});
    return record;
}

AssignmentSyncState AssignmentSyncDb::map() const
{
    AssignmentSyncState state;
    state.lastChange = lastChange;
    if (base) {
        state.base.emplace();
        for (qsizetype i = 0; i + 1 < base->size(); i += 2)
            state.base->entries.append(Assignment{base->at(i), base->at(i + 1), std::nullopt});
        state.base->updateTime = baseUpdateTime;
    }
    for (const auto& [sensorName, change] : pending)
        state.pending.insert(sensorName, change);
    return state;
}

QString AssignmentSyncDb::toString() const
{
    QStringList changes;
    for (const auto& [sensorName, change] : pending)
        changes << sensorName + QLatin1Char(':') + QString::number(change);
    return TextForm::Builder(QStringLiteral("AssignmentSyncDb"))
        .field("lastChange", lastChange)
        .field("base", base ? QLatin1Char('[') + base->join(QStringLiteral(", ")) + QLatin1Char(']')
                            : QStringLiteral("null"))
        .field("baseUpdateTime", baseUpdateTime)
        .field("pending", QLatin1Char('[') + changes.join(QStringLiteral(", ")) + QLatin1Char(']'))
        .str();
}

AssignmentSyncDb AssignmentSyncDbAdapter::readRecord(BoxReader& reader) const
{
    const DbPayloadReader fields(reader, "AssignmentSyncDb");
    AssignmentSyncDb record;
    const std::optional<qint64> lastChange = fields.required(0).toInteger();
    if (!lastChange)
        throw BoxFormatError("AssignmentSyncDb field 0 is not an integer");
    record.lastChange = *lastChange;
    if (!fields.required(1).isNull()) {
        record.base.emplace();
        for (const BoxValue& item : listField(fields, 1))
            *record.base << textItem(item);
    }
    record.baseUpdateTime = fields.textOrEmpty(2);
    const QList<BoxValue>& pending = listField(fields, 3);
    for (qsizetype i = 0; i < pending.size(); i += 2) {
        const std::optional<qint64> change = pending[i + 1].toInteger();
        if (!change)
            throw BoxFormatError("AssignmentSyncDb holds a change number that is not an integer");
        record.pending.append({textItem(pending[i]), *change});
    }
    return record;
}

void AssignmentSyncDbAdapter::writeRecord(BoxWriter& writer, const AssignmentSyncDb& record) const
{
    QList<BoxValue> base;
    if (record.base) {
        for (const QString& text : *record.base)
            base.append(BoxValue::text(text));
    }
    QList<BoxValue> pending;
    for (const auto& [sensorName, change] : record.pending)
        pending << BoxValue::text(sensorName) << BoxValue::integer(change);
    DbPayloadWriter(writer, 4)
        .field(0, BoxValue::integer(record.lastChange))
        .field(1, record.base ? BoxValue::list(std::move(base)) : BoxValue())
        .field(2, BoxValue::text(record.baseUpdateTime))
        .field(3, BoxValue::list(std::move(pending)));
}
