/*
 * Gives ScanResult a text form and a hash over all three fields.
 */
#include "services/custom/scan_result.h"

#include "features/common/utils/text_form.h"

#include <QHashFunctions>

QString ScanResult::toString() const
{
    return TextForm::Builder(QStringLiteral("ScanResult"))
        .field("name", name)
        .field("device", device)
        .field("rssi", rssi)
        .str();
}

size_t qHash(const ScanResult& result, size_t seed)
{
    // An absent rssi and an rssi of 0 hash differently, because presence is mixed in too.
    return qHashMulti(seed, result.name, result.device, result.rssi.value_or(0), result.rssi.has_value());
}
