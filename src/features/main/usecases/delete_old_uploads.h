#pragma once

#include <QCoro/QCoroTask>

class Clock;
class FileStorageService;
class LocalStore;

// Removes successfully uploaded recordings, files and records, once they are older than the
// kept number of days, or all of them when forced. A file that cannot be deleted keeps its
// record and is logged; the others are removed all the same, and the call then throws
// std::runtime_error naming the failures. UI thread; owned by the service registry.
class DeleteOldUploads final {
public:
    DeleteOldUploads(LocalStore& localStore, FileStorageService& fileStorage, Clock& clock);
    QCoro::Task<> call(bool forceDeleteAll = false);

private:
    LocalStore& localStore_;
    FileStorageService& fileStorage_;
    Clock& clock_;
};
