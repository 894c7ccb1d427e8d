#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class FileStorageService;
class LauncherService;
class LocalStore;
struct User;

// Writes the assignments of the user's athletes as a CSV file ("Sensor name","Athlete ID") to
// the documents directory and offers it through the save dialog. UI thread; owned by the
// registry.
class ExportAssignments final
{
public:
    ExportAssignments(LocalStore& localStore, FileStorageService& fileStorage, LauncherService& launcher)
        : localStore_(localStore), fileStorage_(fileStorage), launcher_(launcher)
    {
    }

    // Returns when the save dialog has been answered and the copy written: the error when the
    // file could not be written or saved, else nothing.
    QCoro::Task<std::optional<QString>> call();

    // "<first name> <last name>-assignments.csv" made a plain file name: "/", ":" and control
    // characters become "_", as do a leading "." and the second of two dots in a row; a blank
    // name gives "assignments.csv".
    static QString fileName(const User& user);

private:
    LocalStore& localStore_;
    FileStorageService& fileStorage_;
    LauncherService& launcher_;
};
