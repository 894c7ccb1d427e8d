/*
 * Maps each upload status to its enum-qualified name for text forms.
 */
#include "features/main/models/upload_status.h"

QString toString(UploadStatus status)
{
    switch (status) {
    case UploadStatus::inProgress:
        return QStringLiteral("UploadStatus.inProgress");
    case UploadStatus::success:
        return QStringLiteral("UploadStatus.success");
    case UploadStatus::error:
        return QStringLiteral("UploadStatus.error");
    case UploadStatus::cancelled:
        return QStringLiteral("UploadStatus.cancelled");
    }
    // Each enumerator returns above, so only a value outside the enum reaches this point.
    Q_UNREACHABLE();
    return {};
}
