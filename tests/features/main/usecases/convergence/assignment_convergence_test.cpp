#include "convergence_sequence.h"

#include <gtest/gtest.h>

namespace
{

constexpr int stepsPerSequence = 20;
// Sequences per test; the tests run side by side.
constexpr quint32 sequencesPerTest = 500;

class AssignmentConvergence : public testing::Test
{
protected:
    // A failure names the sequence and lists its steps, ready to be kept as a named case.
    void report(const QString& name, const std::optional<QString>& failure, const ConvergenceSequence& sequence)
    {
        if (failure) {
            ADD_FAILURE() << name.toStdString() << ": " << failure->toStdString() << "\n  steps:\n    \""
                          << sequence.steps().join(QStringLiteral("\",\n    \"")).toStdString() << "\"";
        }
    }
    void runSeeds(quint32 first)
    {
        for (quint32 seed = first; seed < first + sequencesPerTest; ++seed) {
            ConvergenceSequence sequence(computers[0], computers[1], documents, clock);
            report(QStringLiteral("seed %1").arg(seed), sequence.runRandom(seed, stepsPerSequence), sequence);
        }
    }

    FakeClock clock;
    FakeDocumentStore documents;
    ConvergenceComputer computers[2]{{documents, clock}, {documents, clock}};
};

} // namespace

// Random sequences: edits on either computer, the store answering 503, writes held and released in
// any order, focus changes, restarts and full disks; then both computers and the cloud agree.
TEST_F(AssignmentConvergence, RandomSequencesFrom1)
{
    runSeeds(1);
}

TEST_F(AssignmentConvergence, RandomSequencesFrom501)
{
    runSeeds(501);
}

TEST_F(AssignmentConvergence, RandomSequencesFrom1001)
{
    runSeeds(1001);
}

TEST_F(AssignmentConvergence, RandomSequencesFrom1501)
{
    runSeeds(1501);
}

// Sequences that once failed, kept as they were found.
TEST_F(AssignmentConvergence, SequencesThatOnceFailed)
{
    struct Case {
        const char* name;
        QStringList steps;
    };
    const std::vector<Case> cases{
        // A write held at the store lands after its computer restarted and read the list without
        // it: the removal made since must not count as already in the cloud.
        {"AWriteOfAnEarlierRunLandsAfterALaterRead",
         {"0 back online",
          "1 back online",
          "hold writes",
          "1 assign S2 a1",
          "time passes",
          "0 restart",
          "0 import overwrite S1:a2",
          "store 503",
          "time passes",
          "time passes",
          "1 back online",
          "1 restart",
          "1 assign S0 a3",
          "0 focus returns",
          "store answers",
          "1 import overwrite S3:a1",
          "1 full disk assign S4 a5",
          "1 assign S4 a6",
          "0 assign S0 a7",
          "1 assign S0 a8",
          "answer writes",
          "0 move a7 S0 S0",
          "store answers"}},
        // A write held at the store lands after its computer restarted; the other computer changes
        // a sensor it wrote: that later change stays.
        {"AWriteOfAnEarlierRunLandsAndIsChangedByTheOtherComputer",
         {"hold writes",
          "1 import keep S2:a1 S1:a2",
          "1 restart",
          "1 back online",
          "0 full disk remove S1",
          "hold writes",
          "time passes",
          "0 focus lost",
          "0 remove S4",
          "time passes",
          "0 full disk assign S3 a3",
          "store answers",
          "0 full disk remove S3",
          "0 focus returns",
          "answer writes",
          "1 full disk import keep S0:a4 S1:a5 S3:a2",
          "release 0",
          "time passes",
          "0 full disk remove S2",
          "1 focus returns",
          "0 assign S1 a7"}},
        // A push the local store could not keep is tried again at the next poll.
        {"APushTheStoreCouldNotKeepIsTriedAgain",
         {"store answers", "time passes", "1 back online", "store 503", "1 assign S3 a1", "1 focus returns",
          "answer writes", "time passes", "time passes", "1 focus returns", "time passes", "1 focus lost",
          "1 remove S2", "0 restart", "store answers", "1 full disk focus returns", "store answers",
          "0 full disk focus returns", "store answers"}},
        // A followed list the local store could not keep is handed over again at the next poll.
        {"AFollowedListTheStoreCouldNotKeepIsTakenAgain",
         {"time passes",
          "0 remove S0",
          "time passes",
          "1 assign S4 a1",
          "1 back online",
          "0 restart",
          "0 assign S0 a2",
          "1 full disk import overwrite S0:a1 S3:a4",
          "0 back online",
          "0 remove S3",
          "0 full disk import overwrite S4:a2",
          "1 focus lost",
          "0 restart",
          "time passes",
          "1 back online",
          "1 back online",
          "0 assign S2 a6",
          "0 assign S4 a7",
          "1 back online",
          "0 back online",
          "1 full disk focus returns",
          "hold writes"}},
    };
    for (const Case& c : cases) {
        ConvergenceSequence sequence(computers[0], computers[1], documents, clock);
        report(QString::fromUtf8(c.name), sequence.runSteps(c.steps), sequence);
    }
}
