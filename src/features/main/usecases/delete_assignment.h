#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class LocalStore;
class SaveAssignmentsToCloud;

// Deletes a sensor's assignment locally, then pushes the whole list to the cloud without
// waiting. UI thread; owned by the registry.
class DeleteAssignment final
{
public:
    DeleteAssignment(LocalStore& localStore, SaveAssignmentsToCloud& saveToCloud)
        : localStore_(localStore), saveToCloud_(saveToCloud)
    {
    }

    QCoro::Task<> call(QString sensorName);

private:
    LocalStore& localStore_;
    SaveAssignmentsToCloud& saveToCloud_;
};
