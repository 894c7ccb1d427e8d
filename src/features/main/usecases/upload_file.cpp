/*
 * Sends an Upload's recording file to the remote store under the current activity and records each
 * status change locally. `call` makes sure the same upload id runs only once at a time. `send`
 * stores in-progress first, then success or error, and shows a snackbar on error. A runtime_error
 * from storing a status is shown as an environment failure rather than thrown.
 */
#include "features/main/usecases/upload_file.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "app/environment_failure.h"
#include "features/common/utils/overloaded.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/remote_data_store.h"
#include "services/generic/clock.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/logger.h"

#include <QScopeGuard>

#include <stdexcept>

UploadFile::UploadFile(RemoteDataStore& remoteDataStore, FileStorageService& fileStorage, AppMessenger& messenger,
                       LocalStore& localStore, Clock& clock)
    : remoteDataStore_(remoteDataStore), fileStorage_(fileStorage), messenger_(messenger), localStore_(localStore),
      clock_(clock)
{
}

QCoro::Task<> UploadFile::call(Upload upload)
{
    // The retry on reconnect and the user's "Try again" can coincide.
    if (inFlight_.contains(upload.id))
        co_return;
    inFlight_.insert(upload.id);
    // The guard removes the id on every exit (normal end, early return or exception), so a later
    // retry is never blocked.
    const auto done = qScopeGuard([this, id = upload.id] { inFlight_.remove(id); });
    try {
        co_await send(std::move(upload));
    } catch (const std::runtime_error& error) {
        // A status the store cannot keep: the recording stays on disk for a later try.
        EnvironmentFailure::show(messenger_, Logger(QStringLiteral("UploadFile")),
                                 QStringLiteral("Failed to store the status of an upload"), error);
    }
}

QCoro::Task<> UploadFile::send(Upload upload)
{
    // The in-progress status is stored before any check or network call, so the upload shows as
    // running while it is sent.
    store(upload, UploadStatus::inProgress);
    const std::optional<QString> activity = localStore_.currentActivity();
    // With no current activity, or an `asiFileName` that is not a plain file name, the upload is
    // marked error without contacting the remote store.
    if (!activity || !FileStorageService::isPlainFileName(upload.asiFileName)) {
        store(upload, UploadStatus::error);
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg());
        co_return;
    }
    const QString file = fileStorage_.appDocumentsFile(upload.asiFileName);
    const Rest::StoreResult result =
        co_await remoteDataStore_.upload(*activity, file, upload.athleteId, upload.sensorName);

    using namespace RemoteResultCase;
    std::visit(Overloaded{
                   [&](const Stored&) {
                       Logger("UploadFile").fine(QStringLiteral("Successfully uploaded file: ") + upload.asiFileName);
                       store(upload, UploadStatus::success);
                   },
                   [&](const NoInternet<StoreRemote>&) {
                       store(upload, UploadStatus::error);
                       messenger_.showErrorSnackBar(AppTexts::noInternetMsg(), AppTexts::limitedFunctionalityDesktop());
                   },
                   [&](const Failure<StoreRemote>& failure) {
                       store(upload, UploadStatus::error);
                       // A failure without its own message falls back to the generic error text;
                       // the details pass through unchanged.
                       messenger_.showErrorSnackBar(failure.errorMsg.value_or(AppTexts::genericErrorMsg()),
                                                    failure.errorDetails);
                   },
               },
               result);
}

void UploadFile::store(const Upload& upload, UploadStatus status)
{
    // Each status change also stamps the current time, so `uploadDateTime` holds the time of the
    // latest status.
    localStore_.saveUpload(upload.withUploadDateTime(clock_.now()).withStatus(status));
}
