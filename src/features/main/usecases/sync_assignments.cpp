#include "features/main/usecases/sync_assignments.h"

#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/firebase_store.h"
#include "features/main/usecases/assignment_merge.h"
#include "features/main/usecases/save_assignments_to_cloud.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"

#include <QScopeGuard>

namespace
{

const Logger syncLog(QStringLiteral("SyncAssignments"));

QCoro::Task<> syncOfAGoneUseCase()
{
    co_return;
}

// A sensor name the local store cannot key stays in the cloud but not here.
QList<Assignment> storable(const QString& userId, const QList<Assignment>& assignments)
{
    QList<Assignment> result;
    for (const Assignment& assignment : assignments) {
        if (AssignmentMerge::fitsStoreKey(userId, assignment.sensorName))
            result.append(assignment);
        else
            syncLog.warning(QStringLiteral("Skipped a cloud assignment whose sensor name is too long to store"));
    }
    return result;
}

// Merges `cloud` into the local list by the sign-in rules, stores it and marks the cloud list
// read; returns the whole merged list, to be written to the cloud.
QList<Assignment> mergeIntoLocal(LocalStore& localStore, SaveAssignmentsToCloud& saveToCloud, const User& user,
                                 const QList<AssignmentDto>& cloud)
{
    const QList<Assignment> local = localStore.getAssignments();
    saveToCloud.markCloudRead(user.id);
    if (cloud.isEmpty()) {
        syncLog.info(QStringLiteral("No assignments in the cloud"));
        return local;
    }
    syncLog.info(QStringLiteral("Assignments in the cloud"));
    const QList<Assignment> merged = AssignmentMerge::cloudIntoLocal(cloud, local);
    localStore.replaceAssignments(storable(user.id, merged));
    return merged;
}

} // namespace

SyncAssignments::SyncAssignments(LocalStore& localStore, FirebaseStore& firebaseStore,
                                 SaveAssignmentsToCloud& saveToCloud, Clock& clock)
    : localStore_(localStore), firebaseStore_(firebaseStore), saveToCloud_(saveToCloud), clock_(clock)
{
    saveToCloud_.setCloudReader(
        [this, alive = std::weak_ptr<bool>(running_)] { return alive.expired() ? syncOfAGoneUseCase() : call(); });
}

QCoro::Task<> SyncAssignments::call()
{
    const Logger& log = syncLog;
    log.info(QStringLiteral("Sync assignments"));
    const std::optional<User> user = localStore_.getUser();
    if (!user || *running_)
        co_return;
    // Registry services: they outlive every call.
    LocalStore& localStore = localStore_;
    SaveAssignmentsToCloud& saveToCloud = saveToCloud_;
    *running_ = true;
    const auto done = qScopeGuard([running = running_] { *running = false; });

    std::optional<AssignmentsUpdate> update;
    {
        const std::unique_ptr<AssignmentsFeed> feed = firebaseStore_.assignmentsChanges(user->emailAddress, user->id);
        update = co_await feed->first(firstReadTimeout);
    } // stops listening
    if (!update) {
        log.warning(QStringLiteral("The cloud assignments did not arrive in time; nothing synced"));
        co_return;
    }
    if (const auto* error = std::get_if<AssignmentsError>(&*update)) {
        log.warning(QStringLiteral("Cannot read the cloud assignments; nothing synced: ") + error->message);
        co_return;
    }
    const auto& cloud = std::get<QList<AssignmentDto>>(*update);
    const std::optional<User> stillSignedIn = localStore.getUser();
    if (!stillSignedIn || stillSignedIn->id != user->id) {
        log.info(QStringLiteral("The user changed while the cloud assignments were read; nothing synced"));
        co_return;
    }
    // Changes made while the read ran are merged too.
    const QList<Assignment> toPush = mergeIntoLocal(localStore, saveToCloud, *user, cloud);
    co_await saveToCloud.call(*user, toPush);
}

void SyncAssignments::followedListArrived(const User& user, const QList<AssignmentDto>& cloud)
{
    const std::optional<User> signedIn = localStore_.getUser();
    if (!signedIn || signedIn->id != user.id)
        return;
    if (saveToCloud_.isInStepWithCloud(user.id)) {
        localStore_.replaceAssignments(
            storable(user.id, AssignmentMerge::cloudWithLocalSyncTimes(cloud, localStore_.getAssignments())));
        return;
    }
    const QList<Assignment> merged = mergeIntoLocal(localStore_, saveToCloud_, user, cloud);
    // The merge is the cloud's entries followed by the local-only ones: none of those, nothing to add.
    if (merged.size() == cloud.size())
        saveToCloud_.markInStep(user.id);
    else
        spawn(saveToCloud_.call(user, merged));
}
