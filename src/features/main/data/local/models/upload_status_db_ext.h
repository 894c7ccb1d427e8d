#pragma once

#include "features/main/models/upload_status.h"

#include <QString>

// Stored names of UploadStatus: "inProgress", "success", "error", "cancelled" (case-sensitive).
namespace UploadStatusDbExt
{
QString key(UploadStatus status);
// Throws DbFormatError "Unknown UploadStatus key: <text>" for any other text.
UploadStatus fromKey(const QString& key);
} // namespace UploadStatusDbExt
