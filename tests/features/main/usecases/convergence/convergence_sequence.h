#pragma once

#include "convergence_computer.h"
#include "support/recording_error_handler.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <optional>
#include <random>

// One sequence of steps over two computers of one account and the shared document store, then
// the store answering again and both computers following the cloud list; finally the checks:
// both computers hold the cloud list, nothing is pending, and each sensor ends as its edits say.
// A step is one line of text, so that the steps of a failed sequence can be kept as they are:
//   "<computer> assign <sensor> <athlete>"   "<computer> remove <sensor>"
//   "<computer> move <athlete> <from sensor> <to sensor>"   (the assign screen's move)
//   "<computer> import <overwrite|keep> <sensor>:<athlete> ..."
//   "<computer> full disk <one of the four above>"          "<computer> full disk focus returns"
//   "<computer> focus returns"   "<computer> focus lost"   "<computer> restart"
//   "<computer> back online"   "store 503"   "store answers"   "hold writes"   "answer writes"
//   "release <index of a held write>"   "time passes"
class ConvergenceSequence final
{
public:
    ConvergenceSequence(ConvergenceComputer& first, ConvergenceComputer& second, FakeDocumentStore& documents,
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
        bool freshAthlete;                 // an athlete id no earlier step named
        std::optional<QString> seenBefore; // the sensor's local value when the edit was made
    };

    void start();
    QString randomStep();
    std::optional<QString> perform(const QString& step);
    std::optional<QString> edit(int computer, const QStringList& words, bool fullDisk);
    std::optional<QString> followUnderAFullDisk(int computer);
    std::optional<QString> quiesceAndCheck();
    std::optional<QString> checkEdits();
    bool converged();
    QHash<QString, QString> cloud() const;
    std::optional<QString> fail(const QString& what) const;

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    bool chance(int percent) { return pick(100) < percent; }

    std::array<ConvergenceComputer*, 2> computers_;
    FakeDocumentStore& documents_;
    FakeClock& clock_;
    std::mt19937 random_;
    User user_;
    RecordingErrorHandler errors_;
    QStringList steps_;
    QSet<QString> namedAthletes_;
    int athletes_ = 0;
    bool fullDisks_ = false;
    QList<Edit> edits_;
};
