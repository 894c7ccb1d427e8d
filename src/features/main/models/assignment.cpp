/*
 * Gives Assignment copy-with-one-field-changed helpers, a text form and a hash. Each with* copies
 * *this, moves the new value into the copy and leaves the original unchanged.
 */
#include "features/main/models/assignment.h"

#include "features/common/utils/text_form.h"
#include "features/main/models/record_hash.h"

Assignment Assignment::withSensorName(QString value) const
{
    Assignment copy = *this;
    // The parameter is taken by value and moved in, so a caller passing a temporary pays for no
    // second copy.
    copy.sensorName = std::move(value);
    return copy;
}

Assignment Assignment::withAthleteId(QString value) const
{
    Assignment copy = *this;
    copy.athleteId = std::move(value);
    return copy;
}

Assignment Assignment::withLastSyncDateTime(std::optional<QDateTime> value) const
{
    Assignment copy = *this;
    copy.lastSyncDateTime = std::move(value);
    return copy;
}

QString Assignment::toString() const
{
    return TextForm::Builder(QStringLiteral("Assignment"))
        .field("sensorName", sensorName)
        .field("athleteId", athleteId)
        .field("lastSyncDateTime", lastSyncDateTime)
        .str();
}

size_t qHash(const Assignment& assignment, size_t seed)
{
    // The "Assignment" kind tag is mixed in first. lastSyncDateTime goes through
    // RecordHash::optional, so an absent date contributes 0 and a present one contributes its
    // seeded hash.
    return qHashMulti(seed, RecordHash::kind("Assignment"), assignment.sensorName, assignment.athleteId,
                      RecordHash::optional(assignment.lastSyncDateTime));
}
