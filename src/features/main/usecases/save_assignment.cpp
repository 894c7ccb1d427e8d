/*
 * Drops every entry on the assignment's sensor and, with `movedFrom`, the same athlete's entry on
 * that old sensor, then appends the assignment and passes the whole list to SyncAssignments before
 * awaiting the flush.
 */
#include "features/main/usecases/save_assignment.h"

#include "features/main/data/local/local_store.h"
#include "features/main/usecases/sync_assignments.h"

QCoro::Task<> SaveAssignment::call(Assignment assignment, std::optional<QString> movedFrom)
{
    QList<Assignment> assignments;
    for (const Assignment& existing : localStore_.getAssignments()) {
        const bool moved = movedFrom && existing.sensorName == *movedFrom && existing.athleteId == assignment.athleteId;
        if (existing.sensorName != assignment.sensorName && !moved)
            assignments.append(existing);
    }
    assignments.append(assignment);
    syncAssignments_.changeLocally(assignments);
    co_await localStore_.flushed();
}
