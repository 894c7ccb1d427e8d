/*
 * Gives each sync event kind a labelled text form and a hash. Both are dispatched over the result
 * variant with std::visit.
 */
#include "services/custom/usb_sync_result.h"

#include "features/common/utils/text_form.h"

#include <QHashFunctions>

QString UsbSyncProgress::toString() const
{
    return TextForm::Builder(QStringLiteral("UsbSyncResult.progress"))
        .field("numReceivedBytes", numReceivedBytes)
        .field("numExpectedBytes", numExpectedBytes)
        .str();
}

QString UsbSyncSuccess::toString() const
{
    return TextForm::Builder(QStringLiteral("UsbSyncResult.success")).field("hasDataAvailable", hasDataAvailable).str();
}

QString UsbSyncFailure::toString() const
{
    return TextForm::Builder(QStringLiteral("UsbSyncResult.failure"))
        .field("errorMsg", errorMsg)
        .field("errorDetails", errorDetails)
        .str();
}

QString toString(const UsbSyncResult& result)
{
    return std::visit([](const auto& value) { return value.toString(); }, result);
}

size_t qHash(const UsbSyncProgress& result, size_t seed)
{
    return qHashMulti(seed, result.numReceivedBytes, result.numExpectedBytes);
}

size_t qHash(const UsbSyncSuccess& result, size_t seed)
{
    return qHashMulti(seed, result.hasDataAvailable);
}

size_t qHash(const UsbSyncFailure& result, size_t seed)
{
    // An empty optional and one holding an empty string would hash alike by value alone, so each
    // has_value flag is mixed in.
    return qHashMulti(seed, result.errorMsg.value_or(QString()), result.errorMsg.has_value(),
                      result.errorDetails.value_or(QString()), result.errorDetails.has_value());
}

size_t qHash(const UsbSyncResult& result, size_t seed)
{
    // The variant index is hashed together with the value, so different kinds give different hash
    // inputs even when their fields hash alike.
    return std::visit([&](const auto& value) { return qHashMulti(seed, result.index(), value); }, result);
}
