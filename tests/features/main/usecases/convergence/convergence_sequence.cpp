#include "convergence_sequence.h"

#include "app/app_texts.h"
#include "features/main/data/remote/assignments_codec.h"
#include "features/main/data/remote/assignments_key.h"
#include "support/full_disk.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>

using namespace std::chrono_literals;

namespace
{

constexpr int sensorCount = 5;
// Polls after the store answers again within which both computers must agree with the cloud.
constexpr int pollsToConverge = 4;

// Runs every posted event, and those they post, until none is left. Held writes stay held.
void settle()
{
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    for (int turn = 0; turn < 100'000; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return;
    }
    throw std::logic_error("the event loop never came to rest");
}

std::optional<QString> valueOf(const QHash<QString, QString>& list, const QString& sensorName)
{
    return list.contains(sensorName) ? std::optional(list.value(sensorName)) : std::nullopt;
}

QString text(const std::optional<QString>& value)
{
    return value.value_or(QStringLiteral("(none)"));
}

// Sorted: a hash's order differs from run to run.
QStringList sensorsOf(const QHash<QString, QString>& list)
{
    QStringList sensors = list.keys();
    sensors.sort();
    return sensors;
}

QString text(const QHash<QString, QString>& list)
{
    QStringList entries;
    for (const QString& sensorName : sensorsOf(list))
        entries << sensorName + QLatin1Char(':') + list.value(sensorName);
    return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace

ConvergenceSequence::ConvergenceSequence(ConvergenceComputer& first, ConvergenceComputer& second,
                                         FakeDocumentStore& documents, FakeClock& clock)
    : computers_{&first, &second}, documents_(documents),
      clock_(clock), user_{QStringLiteral("user-1"), QStringLiteral("coach@example.com"), QStringLiteral("Cora"),
                           QStringLiteral("Coach")}
{
}

void ConvergenceSequence::start()
{
    documents_.setFailureStatus(0);
    documents_.setHoldWrites(false);
    documents_.deleteDocument(FirebaseStore::collection + QLatin1Char('/') + user_.id);
    for (ConvergenceComputer* computer : computers_) {
        computer->startRun(user_);
        computer->focusReturns();
    }
    settle();
}

std::optional<QString> ConvergenceSequence::runRandom(quint32 seed, int count)
{
    random_.seed(seed);
    start();
    for (int i = 0; i < count; ++i) {
        if (std::optional<QString> failure = perform(randomStep()))
            return failure;
    }
    return quiesceAndCheck();
}

std::optional<QString> ConvergenceSequence::runSteps(const QStringList& steps)
{
    start();
    for (const QString& step : steps) {
        if (std::optional<QString> failure = perform(step))
            return failure;
    }
    return quiesceAndCheck();
}

QString ConvergenceSequence::randomStep()
{
    const QString c = QString::number(pick(2));
    const auto sensor = [this] { return QStringLiteral("S%1").arg(pick(sensorCount)); };
    const auto fresh = [this] { return QStringLiteral("a%1").arg(++athletes_); };
    const int roll = pick(100);
    if (roll < 30) {
        const QHash<QString, QString> local = computers_[c.toInt()]->local();
        const QString fullDisk = roll >= 24 ? QStringLiteral("full disk ") : QString();
        const int kind = pick(100);
        if (kind < 45)
            return c + QLatin1Char(' ') + fullDisk + QStringLiteral("assign %1 %2").arg(sensor(), fresh());
        if (kind < 65)
            return c + QLatin1Char(' ') + fullDisk + QStringLiteral("remove ") + sensor();
        if (kind < 80 && !local.isEmpty()) {
            const QString from = sensorsOf(local).at(pick(int(local.size())));
            return c + QLatin1Char(' ') + fullDisk +
                   QStringLiteral("move %1 %2 %3").arg(local.value(from), from, sensor());
        }
        QStringList rows;
        QSet<QString> named;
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
        return c + QLatin1Char(' ') + fullDisk + QStringLiteral("import ") +
               (chance(50) ? QStringLiteral("overwrite ") : QStringLiteral("keep ")) + rows.join(QLatin1Char(' '));
    }
    if (roll < 37)
        return chance(50) ? QStringLiteral("store 503") : QStringLiteral("store answers");
    if (roll < 43)
        return chance(50) ? QStringLiteral("hold writes") : QStringLiteral("answer writes");
    if (roll < 55)
        return QStringLiteral("release %1").arg(pick(std::max(1, documents_.heldWriteCount())));
    if (roll < 65)
        return c + QStringLiteral(" focus returns");
    if (roll < 70)
        return c + QStringLiteral(" focus lost");
    if (roll < 74)
        return c + QStringLiteral(" restart");
    if (roll < 78)
        return c + QStringLiteral(" full disk focus returns");
    if (roll < 92)
        return QStringLiteral("time passes");
    return c + QStringLiteral(" back online");
}

std::optional<QString> ConvergenceSequence::perform(const QString& step)
{
    steps_ << step;
    QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::optional<QString> failure;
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
        clock_.advance(20s);
    } else {
        const int c = words.takeFirst().toInt();
        ConvergenceComputer& computer = *computers_.at(c);
        const QString rest = words.join(QLatin1Char(' '));
        if (rest == QLatin1String("focus returns"))
            computer.focusReturns();
        else if (rest == QLatin1String("focus lost"))
            computer.focusLost();
        else if (rest == QLatin1String("restart"))
            computer.restart();
        else if (rest == QLatin1String("back online"))
            computer.backOnline();
        else if (rest == QLatin1String("full disk focus returns"))
            failure = followUnderAFullDisk(c);
        else if (rest.startsWith(QLatin1String("full disk ")))
            failure = edit(c, words.mid(2), true);
        else
            failure = edit(c, words, false);
    }
    for (const QString& word : std::as_const(words)) {
        for (const QString& part : word.split(QLatin1Char(':')))
            if (part.startsWith(QLatin1Char('a')) && part.size() > 1 && part.at(1).isDigit())
                namedAthletes_.insert(part);
    }
    if (failure)
        return failure;
    settle();
    if (!errors_.errors.isEmpty())
        return fail(QStringLiteral("an error reached the crash hooks: ") + errors_.errors.join(';'));
    return std::nullopt;
}

// One user action on computer `c`: assign (or reassign), remove, the assign screen's move or an
// import. Under a full disk it must leave nothing behind; otherwise its effect on the local list
// is what the user changed.
std::optional<QString> ConvergenceSequence::edit(int c, const QStringList& words, bool fullDisk)
{
    ConvergenceComputer& computer = *computers_.at(c);
    const QHash<QString, QString> before = computer.local();
    const AssignmentSyncState stateBefore = computer.syncState();
    std::function<void()> action;
    const QString verb = words.value(0);
    if (verb == QLatin1String("assign")) {
        action = [&computer, words] { computer.assign(words.value(1), words.value(2)); };
    } else if (verb == QLatin1String("remove")) {
        action = [&computer, words] { computer.remove(words.value(1)); };
    } else if (verb == QLatin1String("move")) {
        action = [&computer, words] { computer.assign(words.value(3), words.value(1), words.value(2)); };
    } else if (verb == QLatin1String("import")) {
        QByteArray csv = "Sensor name,Athlete ID\n";
        for (const QString& row : words.mid(2))
            csv +=
                row.section(QLatin1Char(':'), 0, 0).toUtf8() + ',' + row.section(QLatin1Char(':'), 1).toUtf8() + '\n';
        computer.prepareImport(csv); // before a full disk strikes
        action = [&computer, overwrite = words.value(1) == QLatin1String("overwrite")] { computer.import(overwrite); };
    } else {
        throw std::logic_error("unknown step: " + words.join(' ').toStdString());
    }

    if (fullDisk) {
        fullDisks_ = true;
        FullDisk full;
        try {
            action();
        } catch (const std::runtime_error&) {
            // refused: the screen that asked shows the generic message
        }
    } else {
        action();
    }
    const QHash<QString, QString> after = computer.local();
    if (fullDisk) {
        if (after != before || computer.syncState() != stateBefore)
            return fail(QStringLiteral("a change the store could not keep left a trace: ") + text(after));
        return std::nullopt;
    }
    QSet<QString> sensors(before.keyBegin(), before.keyEnd());
    sensors.unite(QSet<QString>(after.keyBegin(), after.keyEnd()));
    for (const QString& sensorName : sensors) {
        const std::optional<QString> was = valueOf(before, sensorName);
        const std::optional<QString> now = valueOf(after, sensorName);
        if (was != now) {
            edits_.append({c, int(steps_.size()) - 1, sensorName, now, now && !namedAthletes_.contains(*now), was});
        }
    }
    return std::nullopt;
}

std::optional<QString> ConvergenceSequence::followUnderAFullDisk(int c)
{
    ConvergenceComputer& computer = *computers_.at(c);
    const QHash<QString, QString> before = computer.local();
    const AssignmentSyncState stateBefore = computer.syncState();
    fullDisks_ = true;
    {
        FullDisk full;
        computer.focusReturns();
        settle();
    }
    if (computer.local() != before || computer.syncState() != stateBefore)
        return fail(QStringLiteral("a cloud list the store could not keep left a trace"));
    return std::nullopt;
}

QHash<QString, QString> ConvergenceSequence::cloud() const
{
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
    if (documents_.heldWriteCount() > 0)
        return false;
    const QHash<QString, QString> inCloud = cloud();
    return std::all_of(computers_.begin(), computers_.end(), [&](ConvergenceComputer* computer) {
        return !computer->isPushing() && computer->syncState().pending.isEmpty() && computer->local() == inCloud;
    });
}

std::optional<QString> ConvergenceSequence::quiesceAndCheck()
{
    steps_ << QStringLiteral("(the store answers again)");
    documents_.setFailureStatus(0);
    documents_.setHoldWrites(false);
    while (documents_.releaseHeldWrite())
        settle();
    for (ConvergenceComputer* computer : computers_) {
        if (!computer->isFollowing())
            computer->focusReturns();
    }
    settle();
    for (int poll = 0; !converged(); ++poll) {
        if (poll == pollsToConverge) {
            return fail(QStringLiteral("no convergence: cloud %1, computers %2 and %3, states %4 and %5")
                            .arg(text(cloud()), text(computers_[0]->local()), text(computers_[1]->local()),
                                 computers_[0]->syncState().toString(), computers_[1]->syncState().toString()));
        }
        clock_.advance(20s);
        settle();
    }
    if (!errors_.errors.isEmpty())
        return fail(QStringLiteral("an error reached the crash hooks: ") + errors_.errors.join(';'));
    for (ConvergenceComputer* computer : computers_) {
        for (const SnackBarRequest& message : computer->messages()) {
            if (!fullDisks_ && message.message == AppTexts::genericErrorMsg())
                return fail(QStringLiteral("the generic message without a full disk: ") +
                            message.details.value_or(QString()));
        }
    }
    return checkEdits();
}

// Each sensor ends as its last edit made it, unless the other computer also edited it: then as
// one of the two last edits, and as the later one when that was made over the earlier one.
std::optional<QString> ConvergenceSequence::checkEdits()
{
    const QHash<QString, QString> inCloud = cloud();
    QHash<QString, std::array<std::optional<Edit>, 2>> last;
    for (const Edit& edit : std::as_const(edits_))
        last[edit.sensorName][edit.computer] = edit;
    const auto describe = [](const Edit& edit) {
        return QStringLiteral("%1 by computer %2 at step %3").arg(text(edit.athlete)).arg(edit.computer).arg(edit.step);
    };
    QStringList edited = last.keys();
    edited.sort();
    for (const QString& sensorName : std::as_const(edited)) {
        const std::optional<QString> value = valueOf(inCloud, sensorName);
        const std::array<std::optional<Edit>, 2> both = last.value(sensorName);
        const std::optional<Edit>& mine = both[0];
        const std::optional<Edit>& theirs = both[1];
        if (!mine || !theirs) {
            const Edit& only = mine ? *mine : *theirs;
            if (value != only.athlete)
                return QStringLiteral("%1 ends as %2, not as its last edit %3")
                    .arg(sensorName, text(value), describe(only));
            continue;
        }
        if (value != mine->athlete && value != theirs->athlete)
            return QStringLiteral("%1 ends as %2, neither %3 nor %4")
                .arg(sensorName, text(value), describe(*mine), describe(*theirs));
        const Edit& earlier = mine->step < theirs->step ? *mine : *theirs;
        const Edit& later = mine->step < theirs->step ? *theirs : *mine;
        if (earlier.freshAthlete && later.seenBefore == earlier.athlete && value != later.athlete)
            return QStringLiteral("%1 ends as %2, not as %3 made over %4")
                .arg(sensorName, text(value), describe(later), describe(earlier));
    }
    return std::nullopt;
}

std::optional<QString> ConvergenceSequence::fail(const QString& what) const
{
    return what + QStringLiteral(" (after step %1)").arg(steps_.size() - 1);
}
