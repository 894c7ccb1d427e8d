#pragma once

#include "features/main/models/sensor.h"
#include "features/main/models/upload.h"
#include "features/main/models/user.h"
#include "features/main/usecases/sync_upload_result.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class Clock;
class CrashService;
class FileStorageService;
class LocalStore;
class ProtocolService;
class UploadFile;

// Downloads a sensor's recording into a new ".asi" file and, when data came, stamps the sensor's
// assignment, records an Upload (on disk before the sensor may be erased, under the user who
// started the sync) and starts its upload without waiting: the sync's success reaches the caller
// while the upload still runs. UI thread; owned by the service registry.
class SyncUpload final
{
public:
    SyncUpload(ProtocolService& protocol, FileStorageService& fileStorage, LocalStore& localStore,
               UploadFile& uploadFile, CrashService& crashService, Clock& clock);

    // One result per result of the download, in order.
    QCoro::AsyncGenerator<SyncUploadResult> call(Sensor sensor);

private:
    // Throws when the recording cannot be recorded (no user started the sync, the store fails).
    Upload recordSyncedFile(const Sensor& sensor, const std::optional<User>& user, const QString& filePath);
    // Records the file and completes once its record is on disk, in `recorded`; a record that
    // cannot be flushed is taken back and the error rethrown.
    QCoro::Task<> trackSyncedFile(Sensor sensor, std::optional<User> user, QString filePath,
                                  std::shared_ptr<std::optional<Upload>> recorded);
    QCoro::Task<> startUpload(Upload upload);

    ProtocolService& protocol_;
    FileStorageService& fileStorage_;
    LocalStore& localStore_;
    UploadFile& uploadFile_;
    CrashService& crashService_;
    Clock& clock_;
};
