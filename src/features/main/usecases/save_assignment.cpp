#include "features/main/usecases/save_assignment.h"

#include "features/main/data/local/local_store.h"
#include "features/main/usecases/save_assignments_to_cloud.h"
#include "services/generic/crash/spawn.h"

QCoro::Task<> SaveAssignment::call(Assignment assignment)
{
    localStore_.saveAssignment(assignment);
    if (const std::optional<User> user = localStore_.getUser())
        spawn(saveToCloud_.call(*user, localStore_.getAssignments()));
    co_return;
}
