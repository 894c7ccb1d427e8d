/*
 * Turns a sensor's download into sync events for the caller and, when a recording arrives, records
 * it as an Upload and starts sending it. `call` passes the protocol a callback whose task,
 * `trackSyncedFile`, records and flushes the file and then fills a slot shared with `call`. When
 * the download succeeds and that slot holds an in-progress upload, `startUpload` is spawned
 * detached, so the Success event is yielded without waiting for the upload. A failed assignment
 * stamp or a failed upload is reported to the crash service and does not fail the sync.
 */
#include "features/main/usecases/sync_upload.h"

#include "features/common/utils/file_ext.h"
#include "features/common/utils/overloaded.h"
#include "features/main/data/local/local_store.h"
#include "features/main/usecases/upload_file.h"
#include "services/custom/protocol_service.h"
#include "services/generic/clock.h"
#include "services/generic/crash/crash_rules.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/logger.h"

namespace
{

const QString useCaseName = QStringLiteral("SyncUpload");

} // namespace

SyncUpload::SyncUpload(ProtocolService& protocol, FileStorageService& fileStorage, LocalStore& localStore,
                       UploadFile& uploadFile, CrashService& crashService, Clock& clock)
    : protocol_(protocol), fileStorage_(fileStorage), localStore_(localStore), uploadFile_(uploadFile),
      crashService_(crashService), clock_(clock)
{
}

QCoro::AsyncGenerator<SyncUploadResult> SyncUpload::call(Sensor sensor)
{
    // A sensor without an athlete yields one Failure with no message and the reason as its
    // details, before any file path is picked or the download starts.
    if (!sensor.athlete) {
        co_yield SyncUploadResultCase::Failure{std::nullopt, QStringLiteral("The sensor has no assigned athlete.")};
        co_return;
    }
    const QString filePath = fileStorage_.randomAppDocumentsFile();
    // The recording belongs to the user who started the sync, even one who signs out meanwhile.
    const std::optional<User> user = localStore_.getUser();
    // Shared with the tracker, which runs on even when nobody listens to this stream any more.
    const auto recorded = std::make_shared<std::optional<Upload>>();
    // The protocol decides when to run this callback. The task it returns records and flushes the
    // file and fills `recorded`; the copies captured here keep that task independent of this
    // stream.
    auto results = protocol_.sync(sensor.device, filePath, [this, sensor, user, filePath, recorded] {
        return trackSyncedFile(sensor, user, filePath, recorded);
    });
    // Each protocol event maps to exactly one result and is yielded in the same order. The loop
    // ends when the protocol's stream ends.
    for (auto it = co_await results.begin(); it != results.end(); co_await ++it) {
        SyncUploadResult mapped =
            std::visit(Overloaded{
                           [](const SyncProgress& p) -> SyncUploadResult {
                               return SyncUploadResultCase::Progress{p.numReceivedBytes, p.numExpectedBytes};
                           },
                           [](const SyncFailure& f) -> SyncUploadResult {
                               return SyncUploadResultCase::Failure{f.errorMsg, f.errorDetails};
                           },
                           [&](const SyncSuccess& s) -> SyncUploadResult {
                               // An upload starts only if the tracker has already stored a flushed
                               // record and its status is in progress. An empty slot, or a record
                               // marked error because the user signed out, starts nothing here.
                               if (*recorded && (*recorded)->status == UploadStatus::inProgress)
                                   spawn(startUpload(**recorded));
                               return SyncUploadResultCase::Success{s.hasDataAvailable};
                           },
                       },
                       *it);
        co_yield mapped;
    }
}

Upload SyncUpload::recordSyncedFile(const Sensor& sensor, const std::optional<User>& user, const QString& filePath)
{
    // This exception propagates out of `trackSyncedFile` before anything is stored, so no Upload
    // exists for this sync.
    if (!user)
        throw NoSignedInUserError("No signed-in user started the sync");
    const QString name = fileName(filePath);
    Logger(useCaseName)
        .info(QStringLiteral("Successfully synced file ") + name + QStringLiteral(" for sensor ") + sensor.name);
    const std::optional<User> current = localStore_.getUser();
    // Ids are compared, so a different user who signed in meanwhile counts as signed out: no stamp
    // is written, and the record gets error status.
    const bool stillSignedIn = current && current->id == user->id;
    try {
        if (stillSignedIn) {
            // Only a sensor that has a stored assignment under its name gets the new last-sync
            // time.
            if (const std::optional<Assignment> assignment = localStore_.getAssignment(sensor.name))
                localStore_.saveAssignment(assignment->withLastSyncDateTime(clock_.now()));
        }
    } catch (...) {
        // The recording is safe on disk; a failed stamp must not fail the sync.
        crashService_.reportUnexpectedError(CrashRules::describe(std::current_exception()),
                                            CrashRules::currentStackTrace(), useCaseName);
    }
    Upload upload;
    upload.id = fileNameWithoutExtension(name);
    upload.sensorName = sensor.name;
    upload.athleteId = sensor.athlete->id;
    upload.asiFileName = name;
    upload.uploadDateTime = clock_.now();
    // Signed out meanwhile: the upload waits, failed, for that user's next sign-in and its retry.
    upload.status = stillSignedIn ? UploadStatus::inProgress : UploadStatus::error;
    // The record is kept under the user who started the sync, not the one signed in now.
    localStore_.saveUploadOf(user->id, upload);
    return upload;
}

QCoro::Task<> SyncUpload::trackSyncedFile(Sensor sensor, std::optional<User> user, QString filePath,
                                          std::shared_ptr<std::optional<Upload>> recorded)
{
    LocalStore& localStore = localStore_; // a registry service: it outlives the wait
    // `recordSyncedFile` runs before the first suspension, so any error it throws ends this task
    // before anything is awaited or put in `recorded`.
    const Upload upload = recordSyncedFile(sensor, user, filePath);
    // Only a runtime_error from the flush is caught; it is held here and handled after the try.
    // The slot is filled only after a successful flush, so `call` never starts uploading a record
    // that is not on disk.
    std::exception_ptr notOnDisk;
    try {
        co_await localStore.flushed();
    } catch (const std::runtime_error&) {
        notOnDisk = std::current_exception();
    }
    if (notOnDisk) {
        // The sensor keeps the recording and the file goes: nothing may list it.
        localStore.deleteUploadOf(user->id, upload);
        std::rethrow_exception(notOnDisk);
    }
    *recorded = upload;
}

QCoro::Task<> SyncUpload::startUpload(Upload upload)
{
    // This task runs detached, so any exception from the upload is sent to the crash service
    // instead of escaping.
    try {
        co_await uploadFile_.call(upload);
    } catch (...) {
        crashService_.reportUnexpectedError(CrashRules::describe(std::current_exception()),
                                            CrashRules::currentStackTrace(), useCaseName);
    }
}
