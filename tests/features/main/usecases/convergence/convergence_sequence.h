#pragma once

#include "convergence_computer.h"
#include "support/recording_error_handler.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <optional>
#include <random>

// One sequence of steps over the computers of one account and the shared document store, then
// the store answering again and every computer following the cloud list; finally the checks: each
// computer holds the cloud list, nothing is pending, and each sensor ends as its edits say. After
// every step, no computer shows an edit of its own undone but by an edit made elsewhere that it
// did not supersede. Computers 0 and 1 run from the start; computer 2 is another install started
// from a copy of the data folder of one of them. A step is one line of text, so that the steps of a
// failed sequence can be kept as they are:
//   "<c> assign <sensor> <athlete>"   "<c> remove <sensor>"
//   "<c> move <athlete> <from sensor> <to sensor>"   (the assign screen's move)
//   "<c> import <overwrite|keep> <sensor>:<athlete> ..."
//   "<c> <fault> <one of the four above>"   "<c> <fault> focus returns"
//       where <fault> is "full disk", "list cannot grow" or "state cannot grow"
//   "<c> focus returns"   "<c> focus lost"   "<c> restart"   "<c> back online"
//   "<c> another user"   "<c> signs back"   (sign-out, then sign-in of the other user or the user)
//   "<c> backup"   "<c> restore"   "2 copies <c>"   (the data folder copied aside or put back, or a
//       third install started from a copy; only while nothing of the computer's is pending)
//   "store 503"   "store answers"   "hold writes"   "answer writes"   "release <index of a held write>"
//   "store time ahead"   "store time past"   "store time unreadable"   (the next document answered
//       shows such an update time)
//   "time passes"
class ConvergenceSequence final
{
public:
    static constexpr int computerCount = 3;

    ConvergenceSequence(const std::array<ConvergenceComputer*, computerCount>& computers, FakeDocumentStore& documents,
                        FakeClock& clock);

    // Runs `count` random steps drawn from `seed`; what went wrong, or nothing.
    std::optional<QString> runRandom(quint32 seed, int count);
    // Runs the given steps.
    std::optional<QString> runSteps(const QStringList& steps);
    // The steps run so far, one a line.
    const QStringList& steps() const { return steps_; }

private:
    // A change the user made on one computer: the sensor's value after it (none: removed).
    struct Edit {
        int computer;
        int step;
        QString sensorName;
        std::optional<QString> athlete;
        std::optional<int> delivered; // the step at whose end its computer no longer held it pending
    };

    void start();
    QString randomStep();
    QString randomEdit(int computer);
    std::optional<QString> perform(const QString& step);
    std::optional<QString> edit(int computer, const QStringList& words,
                                std::optional<ConvergenceComputer::StoreFault> fault);
    std::optional<QString> followUnderAFault(int computer, ConvergenceComputer::StoreFault fault);
    std::optional<QString> checkTraces(int computer, ConvergenceComputer::StoreFault fault,
                                       const QHash<QString, QString>& localBefore,
                                       const AssignmentSyncState& stateBefore);
    void noteDelivered();
    std::optional<QString> checkNothingOfItsOwnUndone();
    std::optional<QString> quiesceAndCheck();
    std::optional<QString> checkEdits();
    // `later` was made after `earlier` reached the cloud, so it overrides it.
    static bool supersedes(const Edit& later, const Edit& earlier);
    bool converged();
    // Signed in as the user of the sequence, and not started from a copy yet for computer 2.
    bool isWorking(int computer) const;
    // Working, nothing of its own pending, no push under way.
    bool isQuiet(int computer);
    QHash<QString, QString> cloud() const;
    std::optional<QString> fail(const QString& what) const;

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    bool chance(int percent) { return pick(100) < percent; }

    std::array<ConvergenceComputer*, computerCount> computers_;
    std::array<bool, computerCount> started_{};
    std::array<bool, computerCount> away_{};
    FakeDocumentStore& documents_;
    FakeClock& clock_;
    std::mt19937 random_;
    int mix_ = 0;
    User user_;
    User otherUser_;
    RecordingErrorHandler errors_;
    QStringList steps_;
    int athletes_ = 0;
    bool storeFaults_ = false;
    QList<Edit> edits_;
    // Per computer, sensor -> its latest edit of the sensor (an index into edits_): of all time,
    // and since its data folder last changed under it (put back or copied).
    std::array<QHash<QString, int>, computerCount> lastEdits_;
    std::array<QHash<QString, int>, computerCount> ownEdits_;
};
