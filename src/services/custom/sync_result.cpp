/*
 * Gives each SyncResult alternative a text form and a hash, and the variant forwards both to
 * whichever alternative it holds.
 */
#include "services/custom/sync_result.h"

#include "features/common/utils/text_form.h"

#include <QHashFunctions>

QString SyncProgress::toString() const
{
    return TextForm::Builder(QStringLiteral("SyncResult.progress"))
        .field("numReceivedBytes", numReceivedBytes)
        .field("numExpectedBytes", numExpectedBytes)
        .str();
}

QString SyncSuccess::toString() const
{
    return TextForm::Builder(QStringLiteral("SyncResult.success")).field("hasDataAvailable", hasDataAvailable).str();
}

QString SyncFailure::toString() const
{
    return TextForm::Builder(QStringLiteral("SyncResult.failure"))
        .field("errorMsg", errorMsg)
        .field("errorDetails", errorDetails)
        .str();
}

QString toString(const SyncResult& result)
{
    return std::visit([](const auto& value) { return value.toString(); }, result);
}

size_t qHash(const SyncProgress& result, size_t seed)
{
    return qHashMulti(seed, result.numReceivedBytes, result.numExpectedBytes);
}

size_t qHash(const SyncSuccess& result, size_t seed)
{
    return qHashMulti(seed, result.hasDataAvailable);
}

size_t qHash(const SyncFailure& result, size_t seed)
{
    // Each optional field is hashed together with a presence flag, so an absent message and an
    // empty one hash differently.
    return qHashMulti(seed, result.errorMsg.value_or(QString()), result.errorMsg.has_value(),
                      result.errorDetails.value_or(QString()), result.errorDetails.has_value());
}

size_t qHash(const SyncResult& result, size_t seed)
{
    // The variant's index is mixed in with the value, so which alternative is held is part of the
    // hash.
    return std::visit([&](const auto& value) { return qHashMulti(seed, result.index(), value); }, result);
}
