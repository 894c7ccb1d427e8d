/*
 * Builds the text form and hash of a scan entry from its name and device description, the same
 * fields its equality compares.
 */
#include "services/custom/usb_scan_result.h"

#include "features/common/utils/text_form.h"

#include <QHashFunctions>

QString UsbScanResult::toString() const
{
    return TextForm::Builder(QStringLiteral("UsbScanResult"))
        .field("name", name)
        .field("deviceDescription", deviceDescription)
        .str();
}

size_t qHash(const UsbScanResult& result, size_t seed)
{
    return qHashMulti(seed, result.name, result.deviceDescription);
}
