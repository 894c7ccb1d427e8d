/*
 * Drops every local assignment of the sensor, hands the remaining list to changeLocally, then
 * awaits localStore_.flushed() before the caller resumes.
 */
#include "features/main/usecases/delete_assignment.h"

#include "features/main/data/local/local_store.h"
#include "features/main/usecases/sync_assignments.h"

QCoro::Task<> DeleteAssignment::call(QString sensorName)
{
    QList<Assignment> assignments = localStore_.getAssignments();
    assignments.removeIf([&](const Assignment& a) { return a.sensorName == sensorName; });
    syncAssignments_.changeLocally(assignments);
    co_await localStore_.flushed();
}
