#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

class Clock;
class FileStorageService;
class LocalStore;

// Removes successfully uploaded recordings, files and records, once they are older than the
// kept number of days, or all of them when forced. A file that cannot be deleted keeps its
// record and is logged; the others are removed all the same. UI thread; owned by the service
// registry.
class DeleteOldUploads final
{
public:
    DeleteOldUploads(LocalStore& localStore, FileStorageService& fileStorage, Clock& clock);
    // Returns the files that could not be deleted, each with its error; empty when all went.
    QCoro::Task<QStringList> call(bool forceDeleteAll = false);

private:
    LocalStore& localStore_;
    FileStorageService& fileStorage_;
    Clock& clock_;
};
