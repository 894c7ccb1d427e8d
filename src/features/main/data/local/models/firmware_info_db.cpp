/*
 * Gives FirmwareInfoDb its text form, a hash over the two fields its equality compares, and a
 * payload of two required texts: the version at index 0 and the file name at index 1.
 */
#include "features/main/data/local/models/firmware_info_db.h"

#include "features/common/utils/text_form.h"
#include "features/main/data/local/models/db_payload.h"

QString FirmwareInfoDb::toString() const
{
    return TextForm::Builder(QStringLiteral("FirmwareInfoDb"))
        .field("version", version)
        .field("fileName", fileName)
        .str();
}

size_t qHash(const FirmwareInfoDb& record, size_t seed)
{
    return qHashMulti(seed, record.version, record.fileName);
}

FirmwareInfoDb FirmwareInfoDbAdapter::readRecord(BoxReader& reader) const
{
    const DbPayloadReader fields(reader, "FirmwareInfoDb");
    // A missing or non-text field throws BoxFormatError instead of giving an empty string.
    return {fields.requiredText(0), fields.requiredText(1)};
}

void FirmwareInfoDbAdapter::writeRecord(BoxWriter& writer, const FirmwareInfoDb& record) const
{
    DbPayloadWriter(writer, 2).field(0, BoxValue::text(record.version)).field(1, BoxValue::text(record.fileName));
}
