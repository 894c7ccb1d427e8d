/*
 * Drives several ConvergenceComputer instances, which share one fake document store and one fake
 * clock, through a sequence of text steps and checks that they converge. A sequence comes either
 * from a seed (randomStep draws steps with the weights of one mix) or from a given list. perform
 * parses and runs each step, settles the event loop, notes which edits reached the cloud and
 * checks that no computer lost one of its own edits. Edits are recorded in edits_, and lastEdits_
 * and ownEdits_ index into it per computer. At the end quiesceAndCheck heals the store, polls
 * until every started computer agrees with the cloud, and checkEdits judges each sensor's final
 * value.
 */
#include "convergence_sequence.h"

#include "app/app_texts.h"
#include "features/main/data/remote/assignments_codec.h"
#include "features/main/data/remote/assignments_key.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <numeric>

using namespace std::chrono_literals;

namespace
{

using StoreFault = ConvergenceComputer::StoreFault;

// Random edits name sensors "S" plus pick(sensorCount), so with few sensors, edits on different
// computers often touch the same sensor.
constexpr int sensorCount = 5;
// Polls after the store answers again within which every computer must agree with the cloud.
constexpr int pollsToConverge = 4;

// The words that name each fault of the local store's disk in a step.
const std::array<std::pair<const char*, StoreFault>, 3> storeFaults{
    {{"full disk", StoreFault::fullDisk},
     {"list cannot grow", StoreFault::listCannotGrow},
     {"state cannot grow", StoreFault::stateCannotGrow}}};

// The update times a faulty store may show: far ahead, long past, none.
const std::array<std::pair<const char*, std::optional<QString>>, 3> oddUpdateTimes{
    {{"store time ahead", QStringLiteral("9999-12-31T23:59:59.999999Z")},
     {"store time past", QStringLiteral("1970-01-01T00:00:00Z")},
     {"store time unreadable", std::nullopt}}};

// What a random step does; a sequence draws them with the weights of one mix: every kind of step,
// or mostly copies and backups of data folders among held writes and restarts (so that writes of
// copied folders often lose their answers).
enum class StepKind {
    edit,
    faultyEdit,
    storeDown,
    // Draws either "hold writes" or "answer writes" with equal chance.
    hold,
    // Releases one held write, chosen by index among those held.
    release,
    focusReturns,
    focusLost,
    restart,
    faultyFocus,
    oddTime,
    otherUser,
    backup,
    copy,
    backOnline,
    // Shares its outcome with a refused backup or copy step: both become "time passes".
    timePasses
};
// The weight of each kind of step, in the order of StepKind.
constexpr std::array<std::array<int, 15>, 2> mixes{{
    {21, 6, 5, 7, 12, 7, 3, 6, 3, 3, 2, 6, 7, 4, 8},     // every kind
    {22, 1, 1, 14, 12, 6, 1, 14, 1, 1, 1, 10, 12, 1, 3}, // copies and backups
}};

// Runs every posted event, and those they post, until none is left. Held writes stay held.
void settle()
{
    // The current thread's dispatcher; its processEvents result below tells whether anything was
    // still waiting.
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    // The cap turns an event loop that keeps posting into a thrown error instead of a hung test.
    for (int turn = 0; turn < 100'000; ++turn) {
        QCoreApplication::sendPostedEvents();
        // Objects queued by deleteLater are flushed by asking for their event type explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // processEvents returns false when it handled nothing, which is the point of rest.
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return;
    }
    throw std::logic_error("the event loop never came to rest");
}

// The optional tells an absent sensor apart from one whose athlete is an empty string.
std::optional<QString> valueOf(const QHash<QString, QString>& list, const QString& sensorName)
{
    return list.contains(sensorName) ? std::optional(list.value(sensorName)) : std::nullopt;
}

QString text(const std::optional<QString>& value)
{
    // Absent values read "(none)" in failure messages.
    return value.value_or(QStringLiteral("(none)"));
}

// Sorted: a hash's order differs from run to run.
QStringList sensorsOf(const QHash<QString, QString>& list)
{
    QStringList sensors = list.keys();
    sensors.sort();
    return sensors;
}

// Renders a list as, for example, "{S0:a1, S3:a4}" in sensor order, so messages are the same on
// each run.
QString text(const QHash<QString, QString>& list)
{
    QStringList entries;
    for (const QString& sensorName : sensorsOf(list))
        entries << sensorName + QLatin1Char(':') + list.value(sensorName);
    return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// The pending changes of `computer` that count.
QMap<QString, AssignmentSyncState::Change> pendingOf(ConvergenceComputer& computer)
{
    // Uses the stored list as it is now, so a change counts only as the sync state lists it
    // against that list.
    return computer.syncState().pendingAsListed(computer.store().getAssignments());
}

} // namespace

// Two fixed accounts: user_ is the one whose cloud document is checked, and otherUser_ is the one
// a computer switches to when it is away.
ConvergenceSequence::ConvergenceSequence(const std::array<ConvergenceComputer*, computerCount>& computers,
                                         FakeDocumentStore& documents, FakeClock& clock)
    : computers_(computers), documents_(documents),
      clock_(clock), user_{QStringLiteral("user-1"), QStringLiteral("coach@example.com"), QStringLiteral("Cora"),
                           QStringLiteral("Coach")},
      otherUser_{QStringLiteral("user-2"), QStringLiteral("trainer@example.com"), QStringLiteral("Tom"),
                 QStringLiteral("Trainer")}
{
}

void ConvergenceSequence::start()
{
    // Heals the store first, so a sequence never inherits a 503 status, held writes or a faked
    // update time from an earlier one.
    documents_.setFailureStatus(0);
    documents_.setHoldWrites(false);
    documents_.showStoredUpdateTimes();
    // Removes both users' cloud documents so the cloud starts empty.
    for (const User& user : {user_, otherUser_})
        documents_.deleteDocument(FirebaseStore::collection + QLatin1Char('/') + user.id);
    // Every computer gets a run over its store, but only computers 0 and 1 count as started; the
    // others start only through a "copies" step.
    for (int c = 0; c < computerCount; ++c) {
        computers_[c]->startRun(user_, {otherUser_});
        started_[c] = c < 2;
        if (started_[c])
            computers_[c]->focusReturns();
    }
    // Lets the first focus's follow and sync finish before the first step.
    settle();
}

std::optional<QString> ConvergenceSequence::runRandom(quint32 seed, int count)
{
    // One seed fixes both the steps and the mix. For example, seed 7 gives 7 % 2 = 1, the
    // copies-and-backups mix, so rerunning seed 7 repeats the same sequence.
    random_.seed(seed);
    mix_ = int(seed % mixes.size());
    start();
    for (int i = 0; i < count; ++i) {
        if (std::optional<QString> failure = perform(randomStep()))
            return failure;
    }
    // Reached only if no step failed.
    return quiesceAndCheck();
}

std::optional<QString> ConvergenceSequence::runSteps(const QStringList& steps)
{
    // Replays scripted steps, for example a failing random sequence's steps_.
    start();
    for (const QString& step : steps) {
        if (std::optional<QString> failure = perform(step))
            return failure;
    }
    return quiesceAndCheck();
}

QString ConvergenceSequence::randomStep()
{
    // Only started computers can be the subject of a step.
    QList<int> running;
    for (int c = 0; c < computerCount; ++c) {
        if (started_[c])
            running << c;
    }
    const int computer = running.at(pick(int(running.size())));
    // A computer's steps begin with its index and a space, for example "1 restart".
    const QString c = QString::number(computer) + QLatin1Char(' ');
    const auto& weights = mixes.at(mix_);
    // Both mixes sum to 100, so the roll is a weighted draw over the step kinds.
    int roll = pick(std::accumulate(weights.begin(), weights.end(), 0));
    int kind = 0;
    // Subtracts weights until the roll falls inside one. For example, in mix 0 a roll of 30 gives
    // 30-21=9, then 9-6=3, and 3 is less than 5, so the step kind is storeDown.
    while (roll >= weights.at(kind))
        roll -= weights.at(kind++);
    switch (StepKind(kind)) {
    case StepKind::edit:
        return c + randomEdit(computer);
    case StepKind::faultyEdit:
        return c + QString::fromUtf8(storeFaults.at(pick(3)).first) + QLatin1Char(' ') + randomEdit(computer);
    case StepKind::storeDown:
        return chance(50) ? QStringLiteral("store 503") : QStringLiteral("store answers");
    case StepKind::hold:
        return chance(50) ? QStringLiteral("hold writes") : QStringLiteral("answer writes");
    case StepKind::release:
        // The max keeps pick's range at least one when no write is held.
        return QStringLiteral("release %1").arg(pick(std::max(1, documents_.heldWriteCount())));
    case StepKind::focusReturns:
        return c + QStringLiteral("focus returns");
    case StepKind::focusLost:
        return c + QStringLiteral("focus lost");
    case StepKind::restart:
        return c + QStringLiteral("restart");
    case StepKind::faultyFocus:
        return c + QString::fromUtf8(storeFaults.at(pick(3)).first) + QStringLiteral(" focus returns");
    case StepKind::oddTime:
        return QString::fromUtf8(oddUpdateTimes.at(pick(3)).first);
    case StepKind::otherUser:
        // Alternates: a computer away on the other user signs back, and otherwise it signs in as
        // the other user.
        return c + (away_[computer] ? QStringLiteral("signs back") : QStringLiteral("another user"));
    case StepKind::backup:
        // Backup and restore are drawn only for a quiet computer (working, not pushing, nothing
        // pending); otherwise the step becomes "time passes".
        if (isQuiet(computer))
            return c + (computers_[computer]->hasBackup() && chance(50) ? QStringLiteral("restore")
                                                                        : QStringLiteral("backup"));
        break;
    case StepKind::copy:
        // Only computer 2 is made from a copy, of 0 or 1. Both must be quiet, or 2 not yet
        // started, so the copy holds no change in flight.
        if (computer < 2 && isQuiet(computer) && (!started_[2] || isQuiet(2)))
            return QStringLiteral("2 copies ") + QString::number(computer);
        break;
    case StepKind::backOnline:
        return c + QStringLiteral("back online");
    case StepKind::timePasses:
        break;
    }
    return QStringLiteral("time passes");
}

QString ConvergenceSequence::randomEdit(int computer)
{
    // Each fresh() call numbers a new athlete (a1, a2, ...), so an assign always changes the
    // sensor's value unless that athlete is already there.
    const auto sensor = [this] { return QStringLiteral("S%1").arg(pick(sensorCount)); };
    const auto fresh = [this] { return QStringLiteral("a%1").arg(++athletes_); };
    const QHash<QString, QString> local = computers_[computer]->local();
    // Out of 100: below 45 an assign, below 65 a remove, below 80 a move if the list has any
    // entry; everything else, including a move on an empty list, is an import.
    const int kind = pick(100);
    if (kind < 45)
        return QStringLiteral("assign %1 %2").arg(sensor(), fresh());
    if (kind < 65)
        return QStringLiteral("remove ") + sensor();
    if (kind < 80 && !local.isEmpty()) {
        const QString from = sensorsOf(local).at(pick(int(local.size())));
        // The words are athlete, from-sensor, to-sensor; the target may equal the source.
        return QStringLiteral("move %1 %2 %3").arg(local.value(from), from, sensor());
    }
    QStringList rows;
    QSet<QString> named;
    // One to three rows. A sensor drawn twice is skipped, so an import can have fewer rows than
    // drawn.
    for (int row = 0, rows_ = 1 + pick(3); row < rows_; ++row) {
        const QString sensorName = sensor();
        if (named.contains(sensorName))
            continue;
        named.insert(sensorName);
        // Now and then an athlete already on a sensor here: the import skips or takes it.
        const QString athlete =
            !local.isEmpty() && chance(25) ? local.value(sensorsOf(local).at(pick(int(local.size())))) : fresh();
        rows << sensorName + QLatin1Char(':') + athlete;
    }
    // "overwrite" or "keep" is the import's choice for sensors that already hold an athlete.
    return QStringLiteral("import ") + (chance(50) ? QStringLiteral("overwrite ") : QStringLiteral("keep ")) +
           rows.join(QLatin1Char(' '));
}

std::optional<QString> ConvergenceSequence::perform(const QString& step)
{
    // Recorded before it runs, so fail's step index includes this step.
    steps_ << step;
    QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::optional<QString> failure;
    // Steps that name no computer act on the shared store or clock.
    if (step == QLatin1String("store 503")) {
        documents_.setFailureStatus(503);
    } else if (step == QLatin1String("store answers")) {
        documents_.setFailureStatus(0);
    } else if (step == QLatin1String("hold writes")) {
        documents_.setHoldWrites(true);
    } else if (step == QLatin1String("answer writes")) {
        documents_.setHoldWrites(false);
    } else if (words.value(0) == QLatin1String("release")) {
        documents_.releaseHeldWrite(words.value(1).toInt());
    } else if (step == QLatin1String("time passes")) {
        // Twenty seconds, the same advance quiesceAndCheck uses for each poll.
        clock_.advance(20s);
    } else if (const auto odd = std::find_if(oddUpdateTimes.begin(), oddUpdateTimes.end(),
                                             [&](const auto& time) { return step == QLatin1String(time.first); });
               odd != oddUpdateTimes.end()) {
        documents_.showUpdateTimeOnce(odd->second);
    } else {
        // Every other step begins with a computer index.
        const int c = words.takeFirst().toInt();
        ConvergenceComputer& computer = *computers_.at(c);
        const QString rest = words.join(QLatin1Char(' '));
        // A fault's words must be followed by a space, so only a faulted edit or focus matches
        // here.
        const auto fault = std::find_if(storeFaults.begin(), storeFaults.end(),
                                        [&](const auto& f) { return rest.startsWith(QLatin1String(f.first) + ' '); });
        if (rest == QLatin1String("focus returns")) {
            computer.focusReturns();
        } else if (rest == QLatin1String("focus lost")) {
            computer.focusLost();
        } else if (rest == QLatin1String("restart")) {
            computer.restart();
        } else if (rest == QLatin1String("back online")) {
            computer.backOnline();
        } else if (rest == QLatin1String("another user") || rest == QLatin1String("signs back")) {
            // The away flag decides whether edits on this computer are recorded against user_'s
            // list.
            away_[c] = rest == QLatin1String("another user");
            computer.signIn(away_[c] ? otherUser_ : user_);
        } else if (rest == QLatin1String("backup")) {
            // The same quiet guard as randomStep, repeated because scripted steps bypass
            // randomStep.
            if (isQuiet(c))
                computer.backUp();
        } else if (rest == QLatin1String("restore")) {
            if (isQuiet(c) && computer.hasBackup()) {
                computer.restoreBackup();
                // Edits made after the backup are gone from this computer, so they are no longer
                // expected to show here; lastEdits_ keeps them for checkEdits.
                ownEdits_[c].clear();
            }
        } else if (words.value(0) == QLatin1String("copies")) {
            const int from = words.value(1).toInt();
            // A copy over a computer with work in flight would drop that work, so such a step does
            // nothing.
            if (isQuiet(from) && (!started_[c] || isQuiet(c))) {
                computer.startFromCopyOf(*computers_.at(from));
                started_[c] = true;
                away_[c] = false;
                // The copy carries the source computer's list, not edits of its own.
                ownEdits_[c].clear();
            }
        } else if (fault != storeFaults.end()) {
            // Strips the fault's words, for example "full disk assign S1 a2" becomes "assign S1
            // a2".
            const QStringList faulty = rest.sliced(qstrlen(fault->first) + 1).split(QLatin1Char(' '));
            failure = faulty.join(QLatin1Char(' ')) == QLatin1String("focus returns")
                          ? followUnderAFault(c, fault->second)
                          : edit(c, faulty, fault->second);
        } else {
            failure = edit(c, words, std::nullopt);
        }
    }
    if (failure)
        return failure;
    // Runs everything the step started before any check reads the computers.
    settle();
    if (!errors_.errors.isEmpty())
        return fail(QStringLiteral("an error reached the crash hooks: ") + errors_.errors.join(';'));
    // Delivery is noted before the check below, because supersedes relies on the delivered steps.
    noteDelivered();
    return checkNothingOfItsOwnUndone();
}

// One user action on computer `c`: assign (or reassign), remove, the assign screen's move or an
// import. Under a store fault it must leave nothing behind that counts; otherwise its effect on
// the local list is what the user changed.
std::optional<QString> ConvergenceSequence::edit(int c, const QStringList& words, std::optional<StoreFault> fault)
{
    ConvergenceComputer& computer = *computers_.at(c);
    // Snapshots taken before the action: the fault checks compare against them, and the edit diff
    // is taken from them.
    const QHash<QString, QString> before = computer.local();
    const AssignmentSyncState stateBefore = computer.syncState();
    std::function<void()> action;
    const QString verb = words.value(0);
    if (verb == QLatin1String("assign")) {
        action = [&computer, words] { computer.assign(words.value(1), words.value(2)); };
    } else if (verb == QLatin1String("remove")) {
        action = [&computer, words] { computer.remove(words.value(1)); };
    } else if (verb == QLatin1String("move")) {
        // Words are "move athlete from to": the athlete is assigned to the target, with its old
        // sensor as movedFrom.
        action = [&computer, words] { computer.assign(words.value(3), words.value(1), words.value(2)); };
    } else if (verb == QLatin1String("import")) {
        QByteArray csv = "Sensor name,Athlete ID\n";
        // Each "S1:a2" row becomes "S1,a2"; the split is at the first colon only.
        for (const QString& row : words.mid(2))
            csv +=
                row.section(QLatin1Char(':'), 0, 0).toUtf8() + ',' + row.section(QLatin1Char(':'), 1).toUtf8() + '\n';
        computer.prepareImport(csv); // before a full disk strikes
        action = [&computer, overwrite = words.value(1) == QLatin1String("overwrite")] { computer.import(overwrite); };
    } else {
        throw std::logic_error("unknown step: " + words.join(' ').toStdString());
    }

    if (fault) {
        // From now on, the generic error message is allowed in the final check.
        storeFaults_ = true;
        {
            // The fault lasts for this block only, so the disk has room again before checkTraces
            // reads the store.
            const std::unique_ptr<FullDisk> faulty = computer.storeFault(*fault);
            try {
                action();
            } catch (const std::runtime_error&) {
                // refused: the screen that asked shows the generic message
            }
        }
        // Under a fault, nothing is recorded as an edit; only traces are checked.
        return checkTraces(c, *fault, before, stateBefore);
    }
    action();
    // The other user's list is not judged against user_'s cloud document.
    if (away_[c])
        return std::nullopt; // the other user's list
    const QHash<QString, QString> after = computer.local();
    // Uses the union of sensors before and after, so additions and removals both count. An import
    // touching three sensors records three edits.
    QSet<QString> sensors(before.keyBegin(), before.keyEnd());
    sensors.unite(QSet<QString>(after.keyBegin(), after.keyEnd()));
    for (const QString& sensorName : sensors) {
        const std::optional<QString> now = valueOf(after, sensorName);
        if (valueOf(before, sensorName) != now) {
            // A removal is recorded with no athlete, and delivery is still unknown.
            edits_.append({c, int(steps_.size()) - 1, sensorName, now, std::nullopt});
            // The edit becomes both this computer's last and its own edit for the sensor,
            // replacing any earlier one.
            lastEdits_[c][sensorName] = ownEdits_[c][sensorName] = int(edits_.size()) - 1;
        }
    }
    return std::nullopt;
}

std::optional<QString> ConvergenceSequence::followUnderAFault(int c, StoreFault fault)
{
    ConvergenceComputer& computer = *computers_.at(c);
    const QHash<QString, QString> before = computer.local();
    const AssignmentSyncState stateBefore = computer.syncState();
    storeFaults_ = true;
    {
        // The settle runs inside the block, so the follow's reads and writes all happen while the
        // disk is faulty.
        const std::unique_ptr<FullDisk> faulty = computer.storeFault(fault);
        computer.focusReturns();
        settle();
    }
    return checkTraces(c, fault, before, stateBefore);
}

// A full disk leaves nothing behind. With room for one of the list and the sync state, what the
// other could not take leaves no change pending that was not before (but for the local-only
// sensors a first meeting with the cloud makes changes of this computer's): a change whose list
// could not be stored counts for nothing.
std::optional<QString> ConvergenceSequence::checkTraces(int c, StoreFault fault,
                                                        const QHash<QString, QString>& localBefore,
                                                        const AssignmentSyncState& stateBefore)
{
    ConvergenceComputer& computer = *computers_.at(c);
    // Every fault must leave the local list exactly as it was.
    if (computer.local() != localBefore)
        return fail(QStringLiteral("a change the store could not keep left a trace: ") + text(computer.local()));
    // With no room at all, the sync state must not change either.
    if (fault == StoreFault::fullDisk) {
        if (computer.syncState() != stateBefore)
            return fail(QStringLiteral("a change the store could not keep left a trace: ") +
                        computer.syncState().toString());
        return std::nullopt;
    }
    // Without a base this is the first meeting with the cloud, whose local-only changes the
    // comment above excuses.
    if (!stateBefore.base)
        return std::nullopt;
    const QList<Assignment> list = computer.store().getAssignments();
    const QMap<QString, AssignmentSyncState::Change> pendingBefore = stateBefore.pendingAsListed(list);
    const QMap<QString, AssignmentSyncState::Change> pending = pendingOf(computer);
    // Every pending change now must have been pending before with the same content.
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (!pendingBefore.contains(it.key()) || pendingBefore.value(it.key()) != *it)
            return fail(QStringLiteral("a change the store could not keep counts: ") + it.key() + QLatin1Char(' ') +
                        it->toString());
    }
    return std::nullopt;
}

// An edit is delivered once its computer no longer holds it pending: a write holding it landed.
void ConvergenceSequence::noteDelivered()
{
    for (int c = 0; c < computerCount; ++c) {
        // Away or unstarted computers are not judged, because their list is not user_'s.
        if (!isWorking(c))
            continue;
        const QMap<QString, AssignmentSyncState::Change> pending = pendingOf(*computers_[c]);
        for (const int index : std::as_const(lastEdits_[c])) {
            Edit& edit = edits_[index];
            const auto change = pending.constFind(edit.sensorName);
            // Delivered once the sensor is no longer pending, or is pending with a different
            // athlete. The step index of the first such check is kept.
            if (!edit.delivered && (change == pending.cend() || change->athleteId != edit.athlete))
                edit.delivered = int(steps_.size()) - 1;
        }
    }
}

bool ConvergenceSequence::supersedes(const Edit& later, const Edit& earlier)
{
    // For example, an earlier edit delivered at step 4 is overridden by a later edit made at step
    // 6. If it was delivered in the same step as the later edit, it is not overridden.
    return earlier.delivered && *earlier.delivered < later.step;
}

// A computer shows each sensor as its own last edit made it, or as an edit made elsewhere that
// this edit did not override.
std::optional<QString> ConvergenceSequence::checkNothingOfItsOwnUndone()
{
    for (int c = 0; c < computerCount; ++c) {
        if (!isWorking(c))
            continue;
        const QHash<QString, QString> local = computers_[c]->local();
        for (auto it = ownEdits_[c].cbegin(); it != ownEdits_[c].cend(); ++it) {
            const Edit& mine = edits_.at(*it);
            // Shows the value for the sensor, or none for a removal.
            const std::optional<QString> shown = valueOf(local, mine.sensorName);
            if (shown == mine.athlete)
                continue;
            // Another computer's value is acceptable only if that edit was not already in the
            // cloud when this computer's own edit was made.
            const bool fromElsewhere = std::any_of(edits_.cbegin(), edits_.cend(), [&](const Edit& other) {
                return other.computer != c && other.sensorName == mine.sensorName && other.athlete == shown &&
                       !supersedes(mine, other);
            });
            if (!fromElsewhere) {
                return fail(QStringLiteral("computer %1 shows %2 as %3: its edit to %4 at step %5 undone")
                                .arg(c)
                                .arg(mine.sensorName, text(shown), text(mine.athlete))
                                .arg(mine.step));
            }
        }
    }
    return std::nullopt;
}

bool ConvergenceSequence::isWorking(int c) const
{
    return started_[c] && !away_[c];
}

bool ConvergenceSequence::isQuiet(int c)
{
    // Used by the backup, restore and copy guards. Reads the sync state from disk on each call.
    return isWorking(c) && !computers_[c]->isPushing() && pendingOf(*computers_[c]).isEmpty();
}

QHash<QString, QString> ConvergenceSequence::cloud() const
{
    // The decoded document is user_'s, using the key made from the email address and id and the
    // clock's current time. A missing document is passed with its presence flag false and an empty
    // object.
    const auto fields = documents_.fields(FirebaseStore::collection + QLatin1Char('/') + user_.id);
    QHash<QString, QString> athletes;
    const QList<AssignmentDto> entries = AssignmentsCodec::decode(
        {fields.has_value(), fields.value_or(nlohmann::ordered_json::object()), QString()},
        AssignmentsKey::fernetKey(user_.emailAddress, user_.id), clock_.now().toSecsSinceEpoch());
    for (const AssignmentDto& entry : entries)
        athletes.insert(entry.sensorName, entry.athleteId);
    return athletes;
}

bool ConvergenceSequence::converged()
{
    // A held write may still change the cloud, so nothing has settled yet.
    if (documents_.heldWriteCount() > 0)
        return false;
    const QHash<QString, QString> inCloud = cloud();
    for (int c = 0; c < computerCount; ++c) {
        // Each started computer must be idle, have nothing pending and match the cloud exactly.
        if (started_[c] &&
            (computers_[c]->isPushing() || !pendingOf(*computers_[c]).isEmpty() || computers_[c]->local() != inCloud))
            return false;
    }
    return true;
}

std::optional<QString> ConvergenceSequence::quiesceAndCheck()
{
    // A marker step, so a failure message here points past the last real step.
    steps_ << QStringLiteral("(the store answers again)");
    documents_.setFailureStatus(0);
    documents_.setHoldWrites(false);
    documents_.showStoredUpdateTimes();
    // Releases writes one at a time and settles after each, so every answer is handled before the
    // next write lands.
    while (documents_.releaseHeldWrite())
        settle();
    for (int c = 0; c < computerCount; ++c) {
        // Away computers sign back in as user_; others start following if they are not following
        // already, so all of them end on the same document.
        if (away_[c]) {
            away_[c] = false;
            computers_[c]->signIn(user_);
        } else if (started_[c] && !computers_[c]->isFollowing()) {
            computers_[c]->focusReturns();
        }
    }
    settle();
    // Allows at most four polls, each twenty seconds of fake time, before reporting the last state
    // of every started computer.
    for (int poll = 0; !converged(); ++poll) {
        if (poll == pollsToConverge) {
            QStringList computers;
            for (int c = 0; c < computerCount; ++c) {
                if (started_[c])
                    computers << text(computers_[c]->local()) + QLatin1Char(' ') +
                                     computers_[c]->syncState().toString();
            }
            return fail(QStringLiteral("no convergence: cloud %1, computers %2")
                            .arg(text(cloud()), computers.join(QStringLiteral(" and "))));
        }
        clock_.advance(20s);
        settle();
    }
    if (!errors_.errors.isEmpty())
        return fail(QStringLiteral("an error reached the crash hooks: ") + errors_.errors.join(';'));
    for (int c = 0; c < computerCount; ++c) {
        for (const SnackBarRequest& message : computers_[c]->messages()) {
            // The generic message is acceptable only if some step in the sequence faulted the
            // local store's disk.
            if (!storeFaults_ && message.message == AppTexts::genericErrorMsg())
                return fail(QStringLiteral("the generic message without a store fault: ") +
                            message.details.value_or(QString()));
        }
    }
    return checkEdits();
}

// Each sensor ends as the last edit of one computer that no other computer's last edit overrode
// (made after it reached the cloud); a sensor no one edited is in no list.
std::optional<QString> ConvergenceSequence::checkEdits()
{
    const QHash<QString, QString> inCloud = cloud();
    // Judges sensors in the cloud as well as those edited, so a cloud entry that no edit explains
    // fails with "no edit".
    QSet<QString> sensors(inCloud.keyBegin(), inCloud.keyEnd());
    for (const QHash<QString, int>& lastOfComputer : lastEdits_)
        sensors.unite(QSet<QString>(lastOfComputer.keyBegin(), lastOfComputer.keyEnd()));
    QStringList sorted = sensors.values();
    sorted.sort();
    for (const QString& sensorName : std::as_const(sorted)) {
        QList<Edit> last;
        // Takes at most one edit per computer: that computer's last edit of this sensor.
        for (const QHash<QString, int>& lastOfComputer : lastEdits_) {
            if (lastOfComputer.contains(sensorName))
                last << edits_.at(lastOfComputer.value(sensorName));
        }
        QList<std::optional<QString>> standing;
        QStringList described;
        for (const Edit& edit : std::as_const(last)) {
            described << QStringLiteral("%1 by computer %2 at step %3")
                             .arg(text(edit.athlete))
                             .arg(edit.computer)
                             .arg(edit.step);
            // An edit still stands if no other last edit was made after it reached the cloud.
            // Several can stand, and the cloud may show any one of them.
            if (std::none_of(last.cbegin(), last.cend(), [&](const Edit& other) { return supersedes(other, edit); }))
                standing << edit.athlete;
        }
        const std::optional<QString> value = valueOf(inCloud, sensorName);
        if (!standing.contains(value)) {
            // The message lists each computer's last edit of the sensor for the reader.
            return QStringLiteral("%1 ends as %2, not as a last edit none overrode: %3")
                .arg(sensorName, text(value), described.isEmpty() ? QStringLiteral("no edit") : described.join(", "));
        }
    }
    return std::nullopt;
}

std::optional<QString> ConvergenceSequence::fail(const QString& what) const
{
    // The index is zero-based and counts the failing step, for example "(after step 0)" for the
    // first step.
    return what + QStringLiteral(" (after step %1)").arg(steps_.size() - 1);
}
