#pragma once

#include "features/main/models/upload.h"

#include <QCoro/QCoroTask>
#include <QSet>

class AppMessenger;
class Clock;
class FileStorageService;
class LocalStore;
class RemoteDataStore;

// Sends one recorded file to the cloud for its athlete and keeps the upload's status in the
// local store. Failures end as status `error` with a message, never as an exception. A second
// call for an upload that is still running returns at once. UI thread; owned by the registry.
class UploadFile final
{
public:
    UploadFile(RemoteDataStore& remoteDataStore, FileStorageService& fileStorage, AppMessenger& messenger,
               LocalStore& localStore, Clock& clock);

    QCoro::Task<> call(Upload upload);

private:
    QCoro::Task<> send(Upload upload);
    // Stores the upload with `status`, stamped now.
    void store(const Upload& upload, UploadStatus status);

    RemoteDataStore& remoteDataStore_;
    FileStorageService& fileStorage_;
    AppMessenger& messenger_;
    LocalStore& localStore_;
    Clock& clock_;
    QSet<QString> inFlight_;
};
