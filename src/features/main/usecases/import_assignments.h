#pragma once

#include "features/main/models/assignment.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class AppMessenger;
class LocalStore;
class PickerService;
class SyncAssignments;

// Reads assignments from a CSV file the user picks ("Sensor name","Athlete ID" header, then one
// assignment a row), merges them into the local list as one change and pushes the result to the
// cloud. UI thread; owned by the registry.
class ImportAssignments final
{
public:
    ImportAssignments(LocalStore& localStore, PickerService& picker, AppMessenger& messenger,
                      SyncAssignments& syncAssignments)
        : localStore_(localStore), picker_(picker), messenger_(messenger), syncAssignments_(syncAssignments)
    {
    }

    // Returns once the picker has answered and the file is imported; the push to the cloud goes
    // on afterwards. Any failure of the import shows the generic error message and stores nothing;
    // an import that cannot be flushed shows it too.
    QCoro::Task<> call(bool overwriteInCaseOfConflict);

    // The assignments of a file's rows after the header, cells trimmed. Throws std::runtime_error
    // for an unreadable file, text that is not UTF-8, a row with fewer than two cells or a
    // sensor name the store cannot key for `userId`.
    static QList<Assignment> readFile(const QString& path, const QString& userId);

private:
    // False when the import failed (and was shown).
    bool importFile(const QString& path, bool overwriteInCaseOfConflict);

    LocalStore& localStore_;
    PickerService& picker_;
    AppMessenger& messenger_;
    SyncAssignments& syncAssignments_;
};
