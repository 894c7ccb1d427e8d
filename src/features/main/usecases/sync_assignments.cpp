#include "features/main/usecases/sync_assignments.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/document_time.h"
#include "features/main/data/remote/firebase_store.h"
#include "features/main/usecases/assignment_merge.h"
#include "features/main/usecases/save_assignments_to_cloud.h"
#include "services/generic/clock.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"

#include <QCoroSignal>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>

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

// Tells once that the push under way ended, or that the pushes are gone. A wait for a signal
// (qCoro) takes every emission queued before it resumed, and a push may end again before then:
// waiting for `ended` itself could resume a wait that is over.
class PushEnd final : public QObject
{
    Q_OBJECT
public:
    explicit PushEnd(AssignmentPushes& pushes)
    {
        connect(&pushes, &AssignmentPushes::ended, this, &PushEnd::settle);
        connect(&pushes, &QObject::destroyed, this, &PushEnd::settle);
    }

signals:
    void settled();

private:
    void settle()
    {
        if (!settled_) {
            settled_ = true;
            emit settled();
        }
    }

    bool settled_ = false;
};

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

std::optional<QString> athleteOf(const QHash<QString, Assignment>& assignments, const QString& sensorName)
{
    const auto it = assignments.constFind(sensorName);
    return it == assignments.constEnd() ? std::nullopt : std::optional(it->athleteId);
}

QList<AssignmentDto> cloudFormOf(const QList<Assignment>& assignments)
{
    QList<AssignmentDto> dtos;
    for (const Assignment& assignment : assignments)
        dtos.append({assignment.sensorName, assignment.athleteId});
    return dtos;
}

// The changes once `merged`, met over `cloud`, is kept: a sensor the merge keeps apart from the
// cloud without a pending change (met without a base) becomes a change of its own. A pending
// change stays pending even where the cloud already shows it, until a write holding it is
// confirmed: a write of an earlier run may still land.
AssignmentSyncState metOver(const CloudAssignments& cloud, const QList<Assignment>& merged, AssignmentSyncState state)
{
    const QHash<QString, Assignment> values = bySensor(merged);
    qint64 added = 0;
    for (const QString& sensorName : AssignmentMerge::differingSensors(merged, cloud.entries)) {
        if (!state.pending.contains(sensorName)) {
            if (added == 0)
                added = ++state.lastChange;
            state.pending.insert(sensorName, {added, athleteOf(values, sensorName)});
        }
    }
    return state;
}

// Writes without an answer this computer keeps track of; older ones are forgotten (their changes
// stay pending and are written again).
constexpr qsizetype maxUnanswered = 8;

QString newWriterId()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

qint64 newMark()
{
    return qint64(QRandomGenerator::system()->bounded(quint64(1), quint64(AssignmentSyncState::maxNumber) + 1));
}

// `write` landed: its changes are in the cloud, and no write sent before it can land any more
// (each was written over a document this one changed or that was changed before it was read).
// Writes go one at a time: when it is not among the unanswered ones, all of them went before it.
void settle(AssignmentSyncState& state, AssignmentSyncState::Write write)
{
    state.pending.removeIf([&](const auto& change) -> bool { return change.value().number <= write.change; });
    const auto landed = std::find(state.unanswered.cbegin(), state.unanswered.cend(), write);
    state.unanswered.erase(state.unanswered.cbegin(), landed == state.unanswered.cend() ? landed : landed + 1);
    state.lastMark = write.mark;
}

// What a read tells of the writes this computer had no answer to. The document's mark is that of
// the last write under this computer's id that landed: one of them, which settles it; or one
// known before, so none of them landed since, and one written over another update time than the
// document's now never will. A mark this computer never sent means another install writes under
// its id (one started from a copy of its data folder, or the folder was put back from an older
// copy): it takes a new id, and its unanswered writes can no longer be told from the other's, so
// their changes stay pending and are written again.
void settleUnanswered(AssignmentSyncState& state, const CloudAssignments& cloud)
{
    const auto landed =
        std::find_if(state.unanswered.cbegin(), state.unanswered.cend(),
                     [&](const AssignmentSyncState::Write& write) { return write.mark == cloud.writeMark; });
    if (landed != state.unanswered.cend()) {
        settle(state, *landed);
        if (!state.base)
            state.base = AssignmentSyncState::Base{}; // a list of this computer is in the cloud
    } else if (cloud.writeMark != 0 && cloud.writeMark != state.lastMark) {
        syncLog.info(QStringLiteral("Another install writes under this computer's id; it takes a new one"));
        state.writerId = newWriterId();
        state.lastMark = 0;
        state.unanswered.clear();
    }
    state.unanswered.removeIf(
        [&](const AssignmentSyncState::Write& write) { return write.readUpdateTime != cloud.updateTime; });
}

} // namespace

SyncAssignments::SyncAssignments(LocalStore& localStore, FirebaseStore& firebaseStore,
                                 SaveAssignmentsToCloud& saveToCloud, AppMessenger& messenger, Clock& clock)
    : localStore_(localStore), firebaseStore_(firebaseStore), saveToCloud_(saveToCloud), messenger_(messenger),
      clock_(clock), pushes_(std::make_unique<AssignmentPushes>())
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
    while (pushes && pushes->running) {
        PushEnd end(*pushes);
        co_await qCoro(&end, &PushEnd::settled);
    }
    if (!pushes)
        co_return std::nullopt;
    co_return co_await push(*user, true);
}

void SyncAssignments::changeLocally(const QList<Assignment>& assignments)
{
    const std::optional<User> user = localStore_.getUser();
    if (!user)
        throw NoSignedInUserError("No signed-in user");
    auto [local, stored, state] = known();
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

    const QSet<QString> changed = AssignmentMerge::differingSensors(assignments, cloudFormOf(local));
    if (!changed.isEmpty()) {
        const qint64 change = ++state.lastChange;
        for (const QString& sensorName : changed)
            state.intended.insert(sensorName, {change, athleteOf(after, sensorName)});
        // Recorded before the list is stored: a list that then cannot be stored leaves an intended
        // change it does not show, which counts for nothing; the other order could leave a change
        // that is not pending, which the next cloud list would undo.
        save(state, stored);
    }
    if (removed.isEmpty() && written.size() == 1)
        localStore_.saveAssignment(written.first());
    else if (written.isEmpty() && removed.size() == 1)
        localStore_.deleteAssignment(removed.first());
    else if (!written.isEmpty() || !removed.isEmpty())
        localStore_.replaceAssignments(assignments);
    if (!state.pending.isEmpty() || !changed.isEmpty())
        requestPush(*user, Report::always);
}

bool SyncAssignments::followedListArrived(const User& user, const CloudAssignments& cloud)
{
    if (!isSignedIn(user))
        return false;
    const auto [local, stored, state] = known();
    if (!state.unanswered.isEmpty()) {
        // Whether those writes landed shows in the document's marks, which a push reads first.
        requestPush(user, Report::unlessFailing);
        return true;
    }
    if (isOlderThanTheBase(cloud.updateTime, state)) {
        syncLog.info(QStringLiteral("Skipped a cloud list older than the one kept"));
        return !state.pending.isEmpty();
    }
    // With nothing pending the cloud list replaces the local one; otherwise they meet.
    const QList<Assignment> merged =
        state.base && state.pending.isEmpty()
            ? AssignmentMerge::cloudWithLocalSyncTimes(AssignmentMerge::perSensor(cloud.entries), local)
            : AssignmentMerge::meet(cloud.entries, local, state, user.id);
    AssignmentSyncState kept = metOver(cloud, merged, state);
    rebase(kept, cloud.updateTime);
    keep(user, merged, local, kept, stored);
    if (kept.pending.isEmpty())
        return false;
    requestPush(user, Report::unlessFailing);
    return true;
}

void SyncAssignments::pushPending()
{
    try {
        const std::optional<User> user = localStore_.getUser();
        if (user && !known().state.pending.isEmpty())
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
            writerId = storedState().writerId;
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
            auto [local, stored, state] = known();
            settleUnanswered(state, cloud);
            if (isOlderThanTheBase(cloud.updateTime, state))
                continue; // read again
            syncLog.info(cloud.entries.isEmpty() ? QStringLiteral("No assignments in the cloud")
                                                 : QStringLiteral("Assignments in the cloud"));
            merged = AssignmentMerge::meet(cloud.entries, local, state, user.id);
            kept = metOver(cloud, merged, state);
            rebase(kept, cloud.updateTime);
            if (!kept.pending.isEmpty()) {
                // Recorded before it leaves: an answer that never comes is settled by a later read.
                if (kept.writerId.isEmpty())
                    kept.writerId = newWriterId();
                kept.unanswered.append({newMark(), kept.lastChange, cloud.updateTime});
                if (kept.unanswered.size() > maxUnanswered)
                    kept.unanswered.removeFirst();
            }
            keep(user, merged, local, kept, stored);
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
        const FirebaseStore::WriteMark mark{kept.writerId, write.mark};
        QCoro::Task<SaveAssignmentsToCloud::Outcome> writing =
            saveToCloud_.call(user, merged, cloud.updateTime, mark, report);
        const SaveAssignmentsToCloud::Outcome written = co_await std::move(writing);
        if (!alive)
            co_return Round{};
        try {
            if (written.kind == SaveAssignmentsToCloud::Outcome::Kind::written)
                confirm(user, write, written.updateTime);
            else if (!written.unanswered)
                forget(user, write.mark);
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

void SyncAssignments::keep(const User& user, const QList<Assignment>& merged, const QList<Assignment>& local,
                           const AssignmentSyncState& state, const AssignmentSyncState& stored)
{
    save(state, stored);
    const QList<Assignment> kept = storable(user.id, merged);
    if (bySensor(kept) != bySensor(local))
        localStore_.replaceAssignments(kept);
}

void SyncAssignments::confirm(const User& user, const AssignmentSyncState::Write& write, const QString& updateTime)
{
    if (!isSignedIn(user))
        return;
    auto [local, stored, state] = known();
    settle(state, write);
    // Unless a later list was kept meanwhile, the cloud now holds what was written.
    if (!isOlderThanTheBase(updateTime, state))
        rebase(state, updateTime);
    save(state, stored);
}

void SyncAssignments::forget(const User& user, qint64 mark)
{
    if (!isSignedIn(user))
        return;
    const AssignmentSyncState stored = storedState();
    AssignmentSyncState state = stored;
    state.unanswered.removeIf([&](const AssignmentSyncState::Write& open) { return open.mark == mark; });
    save(state, stored);
}

bool SyncAssignments::isOlderThanTheBase(const QString& updateTime, const AssignmentSyncState& state) const
{
    return state.base && !isBeyondTheClock(state.base->updateTime) &&
           DocumentTime::isBefore(updateTime, state.base->updateTime);
}

void SyncAssignments::rebase(AssignmentSyncState& state, const QString& updateTime) const
{
    if (!isBeyondTheClock(updateTime))
        state.base = AssignmentSyncState::Base{updateTime};
    else if (!state.base)
        state.base = AssignmentSyncState::Base{};
}

// An update time far ahead of this computer's clock came from an answer that cannot be right (or
// the clock is not): it puts nothing in order, so no such answer stops the sync.
bool SyncAssignments::isBeyondTheClock(const QString& updateTime) const
{
    return DocumentTime::isAfter(updateTime, clock_.now().addSecs(maxClockLead.count() * 3600));
}

void SyncAssignments::save(const AssignmentSyncState& state, const AssignmentSyncState& stored)
{
    if (state != stored)
        localStore_.saveAssignmentSyncState(state);
}

AssignmentSyncState SyncAssignments::storedState() const
{
    return localStore_.getAssignmentSyncState().value_or(AssignmentSyncState{});
}

SyncAssignments::Known SyncAssignments::known() const
{
    Known known{localStore_.getAssignments(), storedState(), {}};
    known.state = known.stored;
    known.state.pending = known.stored.pendingAsListed(known.local);
    known.state.intended.clear();
    return known;
}

bool SyncAssignments::isSignedIn(const User& user) const
{
    const std::optional<User> signedIn = localStore_.getUser();
    return signedIn && signedIn->id == user.id;
}

#include "sync_assignments.moc"
