#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class LocalStore;
class SyncAssignments;

// Deletes a sensor's assignment locally as one change, then pushes it to the cloud without
// waiting; returns once the change is on disk. UI thread; owned by the registry.
class DeleteAssignment final
{
public:
    DeleteAssignment(LocalStore& localStore, SyncAssignments& syncAssignments)
        : localStore_(localStore), syncAssignments_(syncAssignments)
    {
    }

    // Throws the store's error (std::runtime_error) when the store cannot keep it.
    QCoro::Task<> call(QString sensorName);

private:
    LocalStore& localStore_;
    SyncAssignments& syncAssignments_;
};
