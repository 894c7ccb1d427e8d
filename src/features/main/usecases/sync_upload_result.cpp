/*
 * Renders each sync event as a named text form holding its fields, and renders the variant by
 * forwarding to whichever case it holds.
 */
#include "features/main/usecases/sync_upload_result.h"

#include "features/common/utils/text_form.h"

namespace SyncUploadResultCase
{

QString Success::toString() const
{
    return TextForm::Builder("SyncUploadResult.success").field("hasDataAvailable", hasDataAvailable).str();
}

QString Progress::toString() const
{
    return TextForm::Builder("SyncUploadResult.progress")
        .field("numReceivedBytes", numReceivedBytes)
        .field("numExpectedBytes", numExpectedBytes)
        .str();
}

QString Failure::toString() const
{
    return TextForm::Builder("SyncUploadResult.failure")
        .field("errorMsg", errorMsg)
        .field("errorDetails", errorDetails)
        .str();
}

} // namespace SyncUploadResultCase

QString toString(const SyncUploadResult& result)
{
    // The generic lambda calls the `toString` of the held alternative; a Progress uses the form
    // named SyncUploadResult.progress with its two byte counts.
    return std::visit([](const auto& c) { return c.toString(); }, result);
}
