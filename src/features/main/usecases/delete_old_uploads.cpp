#include "features/main/usecases/delete_old_uploads.h"

#include "features/common/utils/file_ext.h"
#include "features/common/utils/text_form.h"
#include "features/main/data/local/local_store.h"
#include "services/generic/clock.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/logger.h"

DeleteOldUploads::DeleteOldUploads(LocalStore& localStore, FileStorageService& fileStorage, Clock& clock)
    : localStore_(localStore), fileStorage_(fileStorage), clock_(clock)
{
}

QCoro::Task<QStringList> DeleteOldUploads::call(bool forceDeleteAll)
{
    const int days = localStore_.numDaysKeepUploads();
    if (days <= 0 && !forceDeleteAll)
        co_return {};
    const QDateTime oldest = clock_.now().addSecs(-qint64(days) * 24 * 3600);
    QList<Upload> doomed;
    for (const Upload& upload : localStore_.getUploads()) {
        if (upload.status == UploadStatus::success && (forceDeleteAll || upload.uploadDateTime < oldest))
            doomed << upload;
    }
    const Logger log("DeleteOldUploads");
    log.fine(QStringLiteral("Delete %1 uploads: %2").arg(doomed.size()).arg(TextForm::of(doomed)));
    // A file goes only once the record saying it is uploaded is on disk.
    co_await localStore_.flushed();
    // A file that cannot be deleted keeps its record (the next run tries again); the others go on.
    QList<Upload> deleted;
    QStringList failures;
    for (const Upload& upload : doomed) {
        try {
            // A stored name that is not a plain file name never leads outside the documents directory.
            if (FileStorageService::isPlainFileName(upload.asiFileName))
                safeDelete(fileStorage_.appDocumentsFile(upload.asiFileName));
            deleted << upload;
        } catch (const std::exception& e) {
            log.warning(QString::fromStdString(e.what()));
            failures << QString::fromStdString(e.what());
        }
    }
    localStore_.deleteUploads(deleted);
    co_await localStore_.flushed();
    co_return failures;
}
