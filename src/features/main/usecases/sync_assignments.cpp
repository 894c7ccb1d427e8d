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
#include <QRandomGenerator>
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

// Writes without an answer this computer keeps track of; older ones are forgotten (their changes
// stay pending and are written again).
constexpr qsizetype maxUnanswered = 8;

// What a read tells of the writes this computer had no answer to: the one the document's mark
// names landed, so its changes are done and the cloud held its list (the list to merge against);
// one older than the mark, or written over another update time than the document's now, can no
// longer land.
void settleUnanswered(AssignmentSyncState& state, const CloudAssignments& cloud)
{
    QList<AssignmentSyncState::Write> open;
    for (const AssignmentSyncState::Write& write : std::as_const(state.unanswered)) {
        if (write.number == cloud.writeMark) {
            state.pending.removeIf([&](const auto& change) { return change.value() <= write.change; });
            state.base = AssignmentSyncState::Base{write.entries, QString()};
        } else if (write.number > cloud.writeMark && write.readUpdateTime == cloud.updateTime) {
            open.append(write);
        }
    }
    state.unanswered = open;
}

QString newWriterId()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16);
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

bool SyncAssignments::followedListArrived(const User& user, const CloudAssignments& cloud)
{
    if (!isSignedIn(user))
        return false;
    const AssignmentSyncState state = syncState();
    if (!state.unanswered.isEmpty()) {
        // Whether those writes landed shows in the document's marks, which a push reads first.
        requestPush(user, Report::unlessFailing);
        return true;
    }
    if (isStale(cloud, state)) {
        syncLog.info(QStringLiteral("Skipped a cloud list older than the one kept"));
        return !state.pending.isEmpty();
    }
    const QList<Assignment> local = localStore_.getAssignments();
    // With nothing pending the cloud list replaces the local one; otherwise they meet.
    const QList<Assignment> merged =
        state.base && state.pending.isEmpty()
            ? AssignmentMerge::cloudWithLocalSyncTimes(AssignmentMerge::perSensor(cloud.entries), local)
            : AssignmentMerge::meet(cloud.entries, local, state, user.id);
    const AssignmentSyncState kept = keep(user, cloud, merged, local, state);
    save(kept, state);
    if (kept.pending.isEmpty())
        return false;
    requestPush(user, Report::unlessFailing);
    return true;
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
        // Asked again, maybe for whoever signed in meanwhile.
        std::optional<User> signedIn;
        try {
            signedIn = localStore_.getUser();
        } catch (const std::runtime_error& error) {
            syncLog.warning(QStringLiteral("Cannot read the signed-in user: ") + QString::fromUtf8(error.what()));
        }
        if (!signedIn)
            co_return storeFailure;
        user = *signedIn;
    }
}

QCoro::Task<SyncAssignments::Round> SyncAssignments::round(User user, bool report)
{
    const QPointer<AssignmentPushes> alive = pushes_.get();
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        QString writerId;
        try {
            if (!isSignedIn(user))
                co_return Round{};
            writerId = syncState().writerId;
        } catch (const std::runtime_error& error) {
            co_return Round{false, QString::fromUtf8(error.what())};
        }
        const CloudRead read =
            co_await firebaseStore_.readAssignments(user.emailAddress, user.id, writerId, readTimeout);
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
        AssignmentSyncState kept;
        try {
            if (!isSignedIn(user)) {
                syncLog.info(QStringLiteral("The user changed while the cloud assignments were read; nothing synced"));
                co_return Round{};
            }
            AssignmentSyncState state = syncState();
            const AssignmentSyncState before = state;
            settleUnanswered(state, cloud);
            if (isStale(cloud, state))
                continue; // read again
            syncLog.info(cloud.entries.isEmpty() ? QStringLiteral("No assignments in the cloud")
                                                 : QStringLiteral("Assignments in the cloud"));
            const QList<Assignment> local = localStore_.getAssignments();
            merged = AssignmentMerge::meet(cloud.entries, local, state, user.id);
            kept = keep(user, cloud, merged, local, state);
            if (!kept.pending.isEmpty()) {
                // Recorded before it leaves: an answer that never comes is settled by a later read.
                if (kept.writerId.isEmpty())
                    kept.writerId = newWriterId();
                kept.unanswered.append({++kept.lastWrite, kept.lastChange, cloud.updateTime, merged});
                if (kept.unanswered.size() > maxUnanswered)
                    kept.unanswered.removeFirst();
            }
            save(kept, before);
            // On disk before anything leaves: the list, and the write recorded as unanswered.
            co_await localStore_.flushed();
            if (!alive)
                co_return Round{};
        } catch (const std::runtime_error& error) {
            syncLog.warning(QStringLiteral("The merged assignments cannot be stored: ") +
                            QString::fromUtf8(error.what()));
            co_return Round{false, QString::fromUtf8(error.what())};
        }
        if (kept.pending.isEmpty())
            co_return Round{};

        const AssignmentSyncState::Write write = kept.unanswered.last();
        // Named before it is awaited: the compiler destroys temporaries of an awaited call twice.
        const FirebaseStore::WriteMark mark{kept.writerId, write.number};
        QCoro::Task<SaveAssignmentsToCloud::Outcome> writing =
            saveToCloud_.call(user, merged, cloud.updateTime, mark, report);
        const SaveAssignmentsToCloud::Outcome written = co_await std::move(writing);
        if (!alive)
            co_return Round{};
        try {
            if (written.kind == SaveAssignmentsToCloud::Outcome::Kind::written)
                confirm(user, write, written.updateTime);
            else if (!written.unanswered)
                forget(user, write.number);
        } catch (const std::runtime_error& error) {
            // Still pending: a later push finds out whether the write landed.
            co_return Round{false, QString::fromUtf8(error.what())};
        }
        if (written.kind == SaveAssignmentsToCloud::Outcome::Kind::changedMeanwhile)
            continue;
        co_return Round{written.kind == SaveAssignmentsToCloud::Outcome::Kind::failed, std::nullopt};
    }
    syncLog.warning(QStringLiteral("The cloud assignments kept changing while they were pushed; pushed again later"));
    co_return Round{true, std::nullopt};
}

AssignmentSyncState SyncAssignments::keep(const User& user, const CloudAssignments& cloud,
                                          const QList<Assignment>& merged, const QList<Assignment>& local,
                                          AssignmentSyncState state)
{
    const QList<Assignment> kept = storable(user.id, merged);
    if (bySensor(kept) != bySensor(local))
        localStore_.replaceAssignments(kept);

    // A sensor the merge keeps apart from the cloud without being pending (met without a base)
    // becomes a change of its own. A pending change stays pending even where the cloud already
    // shows it, until a write holding it is confirmed: a write of an earlier run may still land.
    qint64 added = 0;
    for (const QString& sensorName : AssignmentMerge::differingSensors(merged, cloud.entries)) {
        if (!state.pending.contains(sensorName)) {
            if (added == 0)
                added = ++state.lastChange;
            state.pending.insert(sensorName, added);
        }
    }
    state.base = baseOf(cloud.entries, cloud.updateTime);
    return state;
}

void SyncAssignments::confirm(const User& user, const AssignmentSyncState::Write& write, const QString& updateTime)
{
    if (!isSignedIn(user))
        return;
    AssignmentSyncState state = syncState();
    const AssignmentSyncState before = state;
    // The write held every change made up to its change; later ones stay pending.
    state.pending.removeIf([&](const auto& change) { return change.value() <= write.change; });
    state.unanswered.removeIf([&](const AssignmentSyncState::Write& open) { return open.number <= write.number; });
    // Unless a later list was kept meanwhile, the cloud now holds what was written.
    if (!state.base || !DocumentTime::isBefore(updateTime, state.base->updateTime))
        state.base = AssignmentSyncState::Base{write.entries, updateTime};
    save(state, before);
}

void SyncAssignments::forget(const User& user, qint64 writeNumber)
{
    if (!isSignedIn(user))
        return;
    AssignmentSyncState state = syncState();
    const AssignmentSyncState before = state;
    state.unanswered.removeIf([&](const AssignmentSyncState::Write& open) { return open.number == writeNumber; });
    save(state, before);
}

void SyncAssignments::save(const AssignmentSyncState& state, const AssignmentSyncState& before)
{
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
