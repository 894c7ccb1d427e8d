#include "features/main/usecases/sync_assignments.h"

#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/firebase_store.h"
#include "features/main/usecases/assignment_merge.h"
#include "features/main/usecases/save_assignments_to_cloud.h"
#include "services/generic/logger.h"

#include <QScopeGuard>

namespace {

QCoro::Task<> syncOfAGoneUseCase() { co_return; }

} // namespace

SyncAssignments::SyncAssignments(LocalStore& localStore, FirebaseStore& firebaseStore,
                                 SaveAssignmentsToCloud& saveToCloud, Clock& clock)
    : localStore_(localStore), firebaseStore_(firebaseStore), saveToCloud_(saveToCloud), clock_(clock)
{
    saveToCloud_.setCloudReader([this, alive = std::weak_ptr<bool>(running_)] {
        return alive.expired() ? syncOfAGoneUseCase() : call();
    });
}

QCoro::Task<> SyncAssignments::call()
{
    const Logger log(QStringLiteral("SyncAssignments"));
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
    const QList<Assignment> local = localStore.getAssignments();
    saveToCloud.markCloudRead(user->id);

    QList<Assignment> toPush;
    if (cloud.isEmpty()) {
        log.info(QStringLiteral("No assignments in the cloud"));
        toPush = local;
    } else {
        log.info(QStringLiteral("Assignments in the cloud"));
        toPush = AssignmentMerge::cloudIntoLocal(cloud, local);
        // A sensor name the local store cannot key stays in the cloud but not here.
        QList<Assignment> storable;
        for (const Assignment& assignment : std::as_const(toPush)) {
            if (AssignmentMerge::fitsStoreKey(user->id, assignment.sensorName))
                storable.append(assignment);
            else
                log.warning(QStringLiteral("Skipped a cloud assignment whose sensor name is too long to store"));
        }
        localStore.replaceAssignments(storable);
    }
    co_await saveToCloud.call(*user, toPush);
}
