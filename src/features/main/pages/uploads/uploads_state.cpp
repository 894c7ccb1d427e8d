/*
 * Splits the upload list once, in its own order, into successful uploads and all the others (in
 * progress, failed or cancelled), so the page's section getters are plain reads.
 */
#include "features/main/pages/uploads/uploads_state.h"

#include "features/common/utils/text_form.h"

UploadsState::UploadsState(QList<Upload> allUploads) : allUploads_(std::move(allUploads))
{
    for (const Upload& upload : allUploads_)
        (upload.status == UploadStatus::success ? successfulUploads_ : otherUploads_).append(upload);
}

QString UploadsState::toString() const
{
    return QStringLiteral("UploadsState(allUploads: ") + TextForm::of(allUploads_) + QLatin1Char(')');
}
