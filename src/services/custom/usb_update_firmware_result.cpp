/*
 * Gives the two firmware-update outcomes their text form and Qt hashes; toString and qHash on the
 * variant dispatch with std::visit to the case it holds.
 */
#include "services/custom/usb_update_firmware_result.h"

#include "features/common/utils/text_form.h"

#include <QHashFunctions>

QString UsbUpdateFirmwareSuccess::toString() const
{
    return QStringLiteral("UsbUpdateFirmwareResult.success()");
}

QString UsbUpdateFirmwareFailure::toString() const
{
    return TextForm::Builder(QStringLiteral("UsbUpdateFirmwareResult.failure"))
        .field("errorMsg", errorMsg)
        .field("errorDetails", errorDetails)
        .str();
}

QString toString(const UsbUpdateFirmwareResult& result)
{
    return std::visit([](const auto& value) { return value.toString(); }, result);
}

size_t qHash(const UsbUpdateFirmwareSuccess&, size_t seed)
{
    return seed;
}

size_t qHash(const UsbUpdateFirmwareFailure& result, size_t seed)
{
    // The presence flags keep an absent message and an empty one apart: both hash the empty
    // string, but only the empty one adds true.
    return qHashMulti(seed, result.errorMsg.value_or(QString()), result.errorMsg.has_value(),
                      result.errorDetails.value_or(QString()), result.errorDetails.has_value());
}

size_t qHash(const UsbUpdateFirmwareResult& result, size_t seed)
{
    // Mixing in index() keeps the cases apart; a success alone hashes to the bare seed.
    return std::visit([&](const auto& value) { return qHashMulti(seed, result.index(), value); }, result);
}
