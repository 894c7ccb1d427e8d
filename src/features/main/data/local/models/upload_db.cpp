/*
 * Converts between Upload and its stored record of six texts and encodes that record at indexes 0
 * and 2 to 6. The date and the status stay texts in the record. Only map() turns them back into a
 * QDateTime and an UploadStatus, so a bad text gets through readRecord and fails later, when map()
 * is called.
 */
#include "features/main/data/local/models/upload_db.h"

#include "features/common/utils/text_form.h"
#include "features/main/data/local/models/db_date_time.h"
#include "features/main/data/local/models/db_payload.h"
#include "features/main/data/local/models/upload_status_db_ext.h"

UploadDb UploadDb::fromUpload(const Upload& upload)
{
    // The date loses its milliseconds here, so an Upload mapped back from the record can differ
    // from the one stored.
    return {upload.id,
            upload.sensorName,
            upload.athleteId,
            upload.asiFileName,
            mapDateTime(upload.uploadDateTime),
            UploadStatusDbExt::key(upload.status)};
}

Upload UploadDb::map() const
{
    return {id,
            sensorName,
            athleteId,
            asiFileName,
            mapStringToDateTime(uploadDateTime),
            UploadStatusDbExt::fromKey(status),
            std::nullopt};
}

QString UploadDb::toString() const
{
    return TextForm::Builder(QStringLiteral("UploadDb"))
        .field("id", id)
        .field("sensorName", sensorName)
        .field("athleteId", athleteId)
        .field("asiFileName", asiFileName)
        .field("uploadDateTime", uploadDateTime)
        .field("status", status)
        .str();
}

size_t qHash(const UploadDb& record, size_t seed)
{
    return qHashMulti(seed, record.id, record.sensorName, record.athleteId, record.asiFileName, record.uploadDateTime,
                      record.status);
}

UploadDb UploadDbAdapter::readRecord(BoxReader& reader) const
{
    const DbPayloadReader fields(reader, "UploadDb");
    // Index 1 is neither written nor read; if a stored payload holds it, DbPayloadReader decodes
    // it and then ignores it.
    return {fields.requiredText(0), fields.requiredText(2), fields.requiredText(3),
            fields.requiredText(4), fields.requiredText(5), fields.requiredText(6)};
}

void UploadDbAdapter::writeRecord(BoxWriter& writer, const UploadDb& record) const
{
    DbPayloadWriter(writer, 6)
        .field(0, BoxValue::text(record.id))
        .field(2, BoxValue::text(record.sensorName))
        .field(3, BoxValue::text(record.athleteId))
        .field(4, BoxValue::text(record.asiFileName))
        .field(5, BoxValue::text(record.uploadDateTime))
        .field(6, BoxValue::text(record.status));
}
