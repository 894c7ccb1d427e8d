#pragma once

#include "features/main/models/assignment.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class LocalStore;
class SyncAssignments;

// Stores one assignment locally as one change, then pushes it to the cloud without waiting; returns
// once the change is on disk. UI thread; owned by the registry.
class SaveAssignment final
{
public:
    SaveAssignment(LocalStore& localStore, SyncAssignments& syncAssignments)
        : localStore_(localStore), syncAssignments_(syncAssignments)
    {
    }

    // With `movedFrom`, the athlete leaves that sensor in the same change (when it is still there).
    // Throws the store's error (std::runtime_error) when the store cannot keep it.
    QCoro::Task<> call(Assignment assignment, std::optional<QString> movedFrom = std::nullopt);

private:
    LocalStore& localStore_;
    SyncAssignments& syncAssignments_;
};
