/*
 * Gives FirmwareInfo a text form and a hash of its version and file name, seeded with the
 * "FirmwareInfo" kind tag.
 */
#include "features/main/models/firmware_info.h"

#include "features/common/utils/text_form.h"
#include "features/main/models/record_hash.h"

QString FirmwareInfo::toString() const
{
    return TextForm::Builder(QStringLiteral("FirmwareInfo"))
        .field("version", version)
        .field("fileName", fileName)
        .str();
}

size_t qHash(const FirmwareInfo& info, size_t seed)
{
    return qHashMulti(seed, RecordHash::kind("FirmwareInfo"), info.version, info.fileName);
}
