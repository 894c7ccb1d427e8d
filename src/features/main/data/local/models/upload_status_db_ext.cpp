/*
 * Maps each UploadStatus to its stored name and back through one four-row table, which both
 * functions search.
 */
#include "features/main/data/local/models/upload_status_db_ext.h"

#include "features/main/data/local/models/db_format_error.h"

#include <array>

namespace
{

constexpr std::array<std::pair<UploadStatus, const char16_t*>, 4> uploadStatusNames{{
    {UploadStatus::inProgress, u"inProgress"},
    {UploadStatus::success, u"success"},
    {UploadStatus::error, u"error"},
    {UploadStatus::cancelled, u"cancelled"},
}};

} // namespace

QString UploadStatusDbExt::key(UploadStatus status)
{
    for (const auto& [value, name] : uploadStatusNames)
        if (value == status)
            return QString::fromUtf16(name);
    // Reached only for a status that has no row in the table, so each new UploadStatus value needs
    // a row here, or fromKey can never return it either.
    Q_UNREACHABLE();
    return {};
}

UploadStatus UploadStatusDbExt::fromKey(const QString& key)
{
    for (const auto& [value, name] : uploadStatusNames)
        if (key == QString::fromUtf16(name))
            return value;
    throw DbFormatError("Unknown UploadStatus key: " + key.toStdString());
}
