/*
 * Implements the upload record's copy-with-one-change methods, its text form and its hash. Each
 * with-method goes through one template that copies the record and moves the new value into the
 * member named by a pointer-to-member, so all seven share one path.
 */
#include "features/main/models/upload.h"

#include "features/common/utils/text_form.h"
#include "features/main/models/record_hash.h"

namespace
{

template <typename Field, typename Value> Upload replaced(const Upload& upload, Field Upload::*field, Value value)
{
    Upload copy = upload;
    copy.*field = std::move(value);
    return copy;
}

} // namespace

Upload Upload::withId(QString value) const
{
    return replaced(*this, &Upload::id, std::move(value));
}
Upload Upload::withSensorName(QString value) const
{
    return replaced(*this, &Upload::sensorName, std::move(value));
}
Upload Upload::withAthleteId(QString value) const
{
    return replaced(*this, &Upload::athleteId, std::move(value));
}
Upload Upload::withAsiFileName(QString value) const
{
    return replaced(*this, &Upload::asiFileName, std::move(value));
}
Upload Upload::withUploadDateTime(QDateTime value) const
{
    return replaced(*this, &Upload::uploadDateTime, std::move(value));
}
Upload Upload::withStatus(UploadStatus value) const
{
    // UploadStatus is a plain enum, so it is passed as is rather than moved.
    return replaced(*this, &Upload::status, value);
}
Upload Upload::withAthlete(std::optional<Athlete> value) const
{
    return replaced(*this, &Upload::athlete, std::move(value));
}

QString Upload::toString() const
{
    // Inside a member function the unqualified name would find Upload::toString, so the status
    // goes through the global ::toString.
    return TextForm::Builder(QStringLiteral("Upload"))
        .field("id", id)
        .field("sensorName", sensorName)
        .field("athleteId", athleteId)
        .field("asiFileName", asiFileName)
        .field("uploadDateTime", uploadDateTime)
        .field("status", ::toString(status))
        .field("athlete", athlete)
        .str();
}

size_t qHash(const Upload& upload, size_t seed)
{
    // Mixes the record kind with every field the defaulted == compares, so equal uploads hash
    // equally; the status enters as its int value.
    return qHashMulti(seed, RecordHash::kind("Upload"), upload.id, upload.sensorName, upload.athleteId,
                      upload.asiFileName, upload.uploadDateTime, static_cast<int>(upload.status),
                      RecordHash::optional(upload.athlete));
}
