#include "features/main/usecases/sync_assignments.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/document_time.h"
#include "features/main/data/remote/firebase_store.h"
#include "features/main/usecases/assignment_merge.h"
#include "features/main/usecases/save_assignments_to_cloud.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"

#include <QCoroSignal>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>

// Whether a push runs, and what was asked of it meanwhile.
class AssignmentPushes final : public QObject
{
    Q_OBJECT
public:
    bool running = false;
    bool again = false;       // asked for again while running
    bool reportAgain = false; // ... by someone who wants to hear of a failure
    bool lastFailed = false;  // the last push could not reach the cloud

signals:
    void ended();
};

namespace
{

const Logger syncLog(QStringLiteral("SyncAssignments"));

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

QHash<QString, Assignment> bySensor(const QList<Assignment>& assignments)
{
    QHash<QString, Assignment> result;
    for (const Assignment& assignment : assignments)
        result.insert(assignment.sensorName, assignment); // the last of a sensor, as the store keeps it
    return result;
}

QList<AssignmentDto> cloudFormOf(const QList<Assignment>& assignments)
{
    QList<AssignmentDto> dtos;
    for (const Assignment& assignment : assignments)
        dtos.append({assignment.sensorName, assignment.athleteId});
    return dtos;
}

AssignmentSyncState::Base baseOf(const QList<AssignmentDto>& cloud, const QString& updateTime)
{
    AssignmentSyncState::Base base{{}, updateTime};
    for (const AssignmentDto& entry : AssignmentMerge::perSensor(cloud))
        base.entries.append(Assignment{entry.sensorName, entry.athleteId, std::nullopt});
    return base;
}

// A list older than the one kept: an answer that arrived out of order.
bool isStale(const CloudAssignments& cloud, const AssignmentSyncState& state)
{
    return state.base && DocumentTime::isBefore(cloud.updateTime, state.base->updateTime);
}

} // namespace

SyncAssignments::SyncAssignments(LocalStore& localStore, FirebaseStore& firebaseStore,
                                 SaveAssignmentsToCloud& saveToCloud, AppMessenger& messenger)
    : localStore_(localStore), firebaseStore_(firebaseStore), saveToCloud_(saveToCloud), messenger_(messenger),
      pushes_(std::make_unique<AssignmentPushes>())
{
}

SyncAssignments::~SyncAssignments() = default;

QCoro::Task<std::optional<QString>> SyncAssignments::call()
{
    syncLog.info(QStringLiteral("Sync assignments"));
    std::optional<User> user;
    try {
        user = localStore_.getUser();
    } catch (const std::runtime_error& error) {
        co_return QString::fromUtf8(error.what());
    }
    if (!user)
        co_return std::nullopt;
    // One push at a time: wait for the one under way, then meet the cloud list anew.
    const QPointer<AssignmentPushes> pushes = pushes_.get();
    while (pushes && pushes->running)
        co_await qCoro(pushes.data(), &AssignmentPushes::ended);
    if (!pushes)
        co_return std::nullopt;
    co_return co_await push(*user, true);
}

void SyncAssignments::changeLocally(const QList<Assignment>& assignments)
{
    const std::optional<User> user = localStore_.getUser();
    if (!user)
        throw NoSignedInUserError("No signed-in user");
    const QList<Assignment> local = localStore_.getAssignments();
    const QHash<QString, Assignment> before = bySensor(local);
    const QHash<QString, Assignment> after = bySensor(assignments);
    QList<Assignment> written;
    QList<QString> removed;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()) || before.value(it.key()) != *it)
            written.append(*it);
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            removed.append(it.key());
    }

    AssignmentSyncState state = syncState();
    const QSet<QString> changed = AssignmentMerge::differingSensors(assignments, cloudFormOf(local));
    if (!changed.isEmpty()) {
        const qint64 change = ++state.lastChange;
        for (const QString& sensorName : changed)
            state.pending.insert(sensorName, change);
        // Pending before it is stored: a list that then cannot be stored leaves a pending change
        // of an unchanged sensor, which a push writes as it is; the other order could leave a
        // change that is not pending, which the next cloud list would undo.
        localStore_.saveAssignmentSyncState(state);
    }
    if (removed.isEmpty() && written.size() == 1)
        localStore_.saveAssignment(written.first());
    else if (written.isEmpty() && removed.size() == 1)
        localStore_.deleteAssignment(removed.first());
    else if (!written.isEmpty() || !removed.isEmpty())
        localStore_.replaceAssignments(assignments);
    if (!state.pending.isEmpty())
        requestPush(*user, Report::always);
}

void SyncAssignments::followedListArrived(const User& user, const CloudAssignments& cloud)
{
    if (!isSignedIn(user))
        return;
    const AssignmentSyncState state = syncState();
    if (isStale(cloud, state)) {
        syncLog.info(QStringLiteral("Skipped a cloud list older than the one kept"));
        return;
    }
    const QList<Assignment> local = localStore_.getAssignments();
    // With nothing pending the cloud list replaces the local one; otherwise they meet.
    const QList<Assignment> merged =
        state.base && state.pending.isEmpty()
            ? AssignmentMerge::cloudWithLocalSyncTimes(AssignmentMerge::perSensor(cloud.entries), local)
            : AssignmentMerge::meet(cloud.entries, local, state, user.id);
    keep(user, cloud, merged, local, state);
    if (!AssignmentMerge::differingSensors(merged, cloud.entries).isEmpty())
        requestPush(user, Report::unlessFailing);
}

void SyncAssignments::pushPending()
{
    try {
        const std::optional<User> user = localStore_.getUser();
        if (user && !syncState().pending.isEmpty())
            requestPush(*user, Report::unlessFailing);
    } catch (const std::runtime_error& error) {
        syncLog.warning(QStringLiteral("Cannot read what is pending: ") + QString::fromUtf8(error.what()));
    }
}

bool SyncAssignments::isPushing() const
{
    return pushes_->running;
}

void SyncAssignments::requestPush(const User& user, Report report)
{
    AssignmentPushes& pushes = *pushes_;
    // Retries tell of a failure only when the last push went through: once per outage.
    const bool show = report == Report::always || !pushes.lastFailed;
    if (pushes.running) {
        pushes.again = true;
        pushes.reportAgain = pushes.reportAgain || show;
        return;
    }
    spawn(pushShowingStoreFailure(user, show));
}

QCoro::Task<> SyncAssignments::pushShowingStoreFailure(User user, bool report)
{
    const QPointer<AssignmentPushes> alive = pushes_.get();
    AppMessenger& messenger = messenger_; // a registry service: it outlives this object
    const std::optional<QString> failure = co_await push(std::move(user), report);
    if (alive && failure)
        messenger.showErrorSnackBar(AppTexts::genericErrorMsg(), failure);
}

QCoro::Task<std::optional<QString>> SyncAssignments::push(User user, bool report)
{
    const QPointer<AssignmentPushes> pushes = pushes_.get();
    pushes->running = true;
    const auto done = qScopeGuard([pushes] {
        if (pushes) {
            pushes->running = false;
            emit pushes->ended();
        }
    });
    std::optional<QString> storeFailure;
    for (;;) {
        pushes->again = false;
        const Round end = co_await round(user, report);
        if (!pushes)
            co_return storeFailure;
        if (end.storeFailure)
            storeFailure = end.storeFailure;
        pushes->lastFailed = end.failed;
        if (!pushes->again)
            co_return storeFailure;
        report = pushes->reportAgain || !end.failed;
        pushes->reportAgain = false;
    }
}

QCoro::Task<SyncAssignments::Round> SyncAssignments::round(User user, bool report)
{
    const QPointer<AssignmentPushes> alive = pushes_.get();
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        const CloudRead read = co_await firebaseStore_.readAssignments(user.emailAddress, user.id, readTimeout);
        if (!alive)
            co_return Round{};
        if (const auto* error = std::get_if<AssignmentsError>(&read)) {
            syncLog.warning(QStringLiteral("Cannot read the cloud assignments; nothing synced: ") + error->message);
            if (report)
                messenger_.showErrorSnackBar(AppTexts::failureSyncAssignments(), error->message);
            co_return Round{true, std::nullopt};
        }
        const auto& cloud = std::get<CloudAssignments>(read);
        QList<Assignment> merged;
        qint64 change = 0;
        try {
            if (!isSignedIn(user)) {
                syncLog.info(QStringLiteral("The user changed while the cloud assignments were read; nothing synced"));
                co_return Round{};
            }
            const AssignmentSyncState state = syncState();
            if (isStale(cloud, state))
                continue; // read again
            syncLog.info(cloud.entries.isEmpty() ? QStringLiteral("No assignments in the cloud")
                                                 : QStringLiteral("Assignments in the cloud"));
            const QList<Assignment> local = localStore_.getAssignments();
            merged = AssignmentMerge::meet(cloud.entries, local, state, user.id);
            change = keep(user, cloud, merged, local, state);
        } catch (const std::runtime_error& error) {
            syncLog.warning(QStringLiteral("The merged assignments cannot be stored: ") +
                            QString::fromUtf8(error.what()));
            co_return Round{false, QString::fromUtf8(error.what())};
        }
        if (AssignmentMerge::differingSensors(merged, cloud.entries).isEmpty())
            co_return Round{};

        const SaveAssignmentsToCloud::Outcome written =
            co_await saveToCloud_.call(user, merged, cloud.updateTime, report);
        if (!alive)
            co_return Round{};
        if (written.kind == SaveAssignmentsToCloud::Outcome::Kind::changedMeanwhile)
            continue;
        if (written.kind == SaveAssignmentsToCloud::Outcome::Kind::failed)
            co_return Round{true, std::nullopt};
        try {
            confirm(user, merged, written.updateTime, change);
        } catch (const std::runtime_error& error) {
            // Still pending: the next push finds the cloud holding it and ends there.
            co_return Round{false, QString::fromUtf8(error.what())};
        }
        co_return Round{};
    }
    syncLog.warning(QStringLiteral("The cloud assignments kept changing while they were pushed; pushed again later"));
    co_return Round{true, std::nullopt};
}

qint64 SyncAssignments::keep(const User& user, const CloudAssignments& cloud, const QList<Assignment>& merged,
                             const QList<Assignment>& local, AssignmentSyncState state)
{
    const QList<Assignment> kept = storable(user.id, merged);
    if (bySensor(kept) != bySensor(local))
        localStore_.replaceAssignments(kept);

    const AssignmentSyncState before = state;
    // A pending change the cloud now holds is done; a sensor the merge keeps apart from the cloud
    // without being pending (met without a base) becomes a change of its own.
    QMap<QString, qint64> pending;
    qint64 added = 0;
    for (const QString& sensorName : AssignmentMerge::differingSensors(merged, cloud.entries)) {
        if (state.pending.contains(sensorName)) {
            pending.insert(sensorName, state.pending.value(sensorName));
        } else {
            if (added == 0)
                added = ++state.lastChange;
            pending.insert(sensorName, added);
        }
    }
    state.pending = pending;
    state.base = baseOf(cloud.entries, cloud.updateTime);
    if (state != before)
        localStore_.saveAssignmentSyncState(state);
    return state.lastChange;
}

void SyncAssignments::confirm(const User& user, const QList<Assignment>& written, const QString& updateTime,
                              qint64 change)
{
    if (!isSignedIn(user))
        return;
    AssignmentSyncState state = syncState();
    const AssignmentSyncState before = state;
    // The write held every change made up to `change`; later ones stay pending.
    for (auto it = state.pending.begin(); it != state.pending.end();)
        it = it.value() <= change ? state.pending.erase(it) : std::next(it);
    // Unless a later list was kept meanwhile, the cloud now holds what was written.
    if (!state.base || !DocumentTime::isBefore(updateTime, state.base->updateTime))
        state.base = baseOf(cloudFormOf(written), updateTime);
    if (state != before)
        localStore_.saveAssignmentSyncState(state);
}

AssignmentSyncState SyncAssignments::syncState() const
{
    return localStore_.getAssignmentSyncState().value_or(AssignmentSyncState{});
}

bool SyncAssignments::isSignedIn(const User& user) const
{
    const std::optional<User> signedIn = localStore_.getUser();
    return signedIn && signedIn->id == user.id;
}

#include "sync_assignments.moc"
