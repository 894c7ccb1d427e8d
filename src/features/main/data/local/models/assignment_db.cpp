/*
 * Converts assignments to and from their stored record, and reads and writes that record as a
 * payload of fields 1 to 3: sensor name, athlete id and an optional last-sync date kept as text.
 * fromAssignment and map are the two directions, and the adapter turns the record into box values
 * and back.
 */
#include "features/main/data/local/models/assignment_db.h"

#include "features/common/utils/text_form.h"
#include "features/main/data/local/models/db_date_time.h"
#include "features/main/data/local/models/db_payload.h"
#include "features/main/models/record_hash.h"

AssignmentDb AssignmentDb::fromAssignment(const Assignment& assignment)
{
    // The date starts as none and is set only when the assignment has one, so an assignment
    // without a sync date is written as a null field 3.
    AssignmentDb record{assignment.sensorName, assignment.athleteId, std::nullopt};
    if (assignment.lastSyncDateTime)
        record.lastSyncDateTime = mapDateTime(*assignment.lastSyncDateTime);
    return record;
}

Assignment AssignmentDb::map() const
{
    Assignment assignment{sensorName, athleteId, std::nullopt};
    if (lastSyncDateTime)
        assignment.lastSyncDateTime = mapStringToDateTime(*lastSyncDateTime);
    return assignment;
}

QString AssignmentDb::toString() const
{
    return TextForm::Builder(QStringLiteral("AssignmentDb"))
        .field("sensorName", sensorName)
        .field("athleteId", athleteId)
        .field("lastSyncDateTime", lastSyncDateTime)
        .str();
}

size_t qHash(const AssignmentDb& record, size_t seed)
{
    // Combines the same three fields that operator== compares, so equal records hash equally.
    return qHashMulti(seed, record.sensorName, record.athleteId, RecordHash::optional(record.lastSyncDateTime));
}

AssignmentDb AssignmentDbAdapter::readRecord(BoxReader& reader) const
{
    const DbPayloadReader fields(reader, "AssignmentDb");
    // These field numbers must match writeRecord; a missing sensor name or athlete id reads as ""
    // rather than failing the read.
    return {fields.textOrEmpty(1), fields.textOrEmpty(2), fields.optionalText(3)};
}

void AssignmentDbAdapter::writeRecord(BoxWriter& writer, const AssignmentDb& record) const
{
    // 3 is the number of fields written; an absent date becomes a null value at field 3.
    DbPayloadWriter(writer, 3)
        .field(1, BoxValue::text(record.sensorName))
        .field(2, BoxValue::text(record.athleteId))
        .field(3, record.lastSyncDateTime ? BoxValue::text(*record.lastSyncDateTime) : BoxValue());
}
