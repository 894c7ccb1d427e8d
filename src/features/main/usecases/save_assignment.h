#pragma once

#include "features/main/models/assignment.h"

#include <QCoro/QCoroTask>

class LocalStore;
class SaveAssignmentsToCloud;

// Stores one assignment locally, then pushes the whole list to the cloud without waiting.
// UI thread; owned by the registry.
class SaveAssignment final
{
public:
    SaveAssignment(LocalStore& localStore, SaveAssignmentsToCloud& saveToCloud)
        : localStore_(localStore), saveToCloud_(saveToCloud)
    {
    }

    QCoro::Task<> call(Assignment assignment);

private:
    LocalStore& localStore_;
    SaveAssignmentsToCloud& saveToCloud_;
};
