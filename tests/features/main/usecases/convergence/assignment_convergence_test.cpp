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
            ConvergenceSequence sequence(all(), documents, clock);
            report(QStringLiteral("seed %1").arg(seed), sequence.runRandom(seed, stepsPerSequence), sequence);
        }
    }

    // Steps kept under a name: found failing once, or showing a fault.
    struct NamedSteps {
        const char* name;
        QStringList steps;
    };
    void runNamed(const std::vector<NamedSteps>& sequences)
    {
        for (const NamedSteps& named : sequences) {
            ConvergenceSequence sequence(all(), documents, clock);
            report(QString::fromUtf8(named.name), sequence.runSteps(named.steps), sequence);
        }
    }

    std::array<ConvergenceComputer*, ConvergenceSequence::computerCount> all()
    {
        return {&computers[0], &computers[1], &computers[2]};
    }

    FakeClock clock;
    FakeDocumentStore documents;
    ConvergenceComputer computers[ConvergenceSequence::computerCount]{
        {documents, clock}, {documents, clock}, {documents, clock}};
};

} // namespace

// Random sequences: edits on any computer, the store answering 503 or with odd update times,
// writes held and released in any order, focus changes, restarts, disks full for one or both of the
// assignment boxes, sign-outs with another user between, data folders put back from a backup or
// copied to a third install; then every computer and the cloud agree, every edit stands as the
// edits after it allow, and no computer ever showed an edit of its own undone.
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

// Reproduction: the writer id was made once and kept in the copyable data folder, and write
// numbers counted on from it. An install started from a copy of the folder, or the install put
// back from an older copy of its own, wrote the same marks as the other: its write whose answer
// was lost, and which never landed, was settled by the other write's mark, and its change was
// dropped as removed in the cloud.
TEST_F(AssignmentConvergence, ReproAWriteWhoseAnswerWasLostIsSettledOnlyByItsOwnMark)
{
    runNamed({
        {"InstallsStartedFromOneFolder",
         {"0 assign S0 a1", // a write of computer 0's lands: its folder has a writer id
          "2 copies 0",     // another install starts from a copy of the folder
          "hold writes",
          "2 assign S1 a2", // the copy's write waits at the store
          "answer writes",
          "0 assign S2 a3", // computer 0's next write lands
          "2 restart"}},    // the copy never hears of its write, which cannot land any more
        {"AFolderPutBackFromAnOlderCopy",
         {"0 assign S0 a1", // a write lands
          "0 backup",       // the data folder is copied aside
          "0 assign S1 a2", // another write lands
          "0 restore",      // the folder is put back: it knows nothing of that write
          "hold writes",
          "0 assign S2 a3",   // its next write waits at the store
          "0 restart",        // its answer is lost
          "1 assign S3 a4"}}, // the other computer writes: the waiting write cannot land any more
    });
}

// Sequences that once failed, kept as they were found.
TEST_F(AssignmentConvergence, SequencesThatOnceFailed)
{
    runNamed({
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
        // An edit whose list the store could not keep was recorded over the sensor's earlier
        // change, which then no longer counted: the other computer's older value came back.
        {"AnEditTheListCouldNotTakeLeavesTheEarlierChangeOfItsSensorPending",
         {"1 backup",       "0 focus returns", "0 assign S4 a1",
          "time passes",    "1 assign S4 a2",  "0 state cannot grow focus returns",
          "0 assign S4 a3", "1 assign S2 a4",  "1 focus returns",
          "1 back online",  "hold writes",     "1 move a4 S2 S3",
          "0 assign S1 a5", "time passes",     "0 list cannot grow move a5 S1 S2",
          "release 0",      "1 assign S2 a6",  "store 503",
          "release 1",      "store answers"}},
        {"AnEditTheListCouldNotTakeLeavesTheEarlierChangeOfTheSameSensorPending",
         {"0 import keep S3:a1",
          "1 focus lost",
          "store 503",
          "time passes",
          "1 import keep S4:a2",
          "0 import overwrite S2:a3 S1:a4",
          "0 full disk focus returns",
          "0 back online",
          "0 assign S1 a5",
          "release 0",
          "0 list cannot grow assign S1 a6",
          "answer writes",
          "1 remove S3",
          "hold writes",
          "0 back online",
          "1 import overwrite S2:a7",
          "release 0",
          "1 restart",
          "1 import keep S3:a8",
          "0 assign S3 a9"}},
        // Two sign-ins waited for one push; it ended twice before they resumed, and the second
        // end resumed a wait that was over (a crash).
        {"TwoSignInsWaitingForOnePushEachResumeOnce",
         {"0 focus returns",
          "1 focus returns",
          "1 assign S1 a1",
          "release 0",
          "store answers",
          "0 import keep S3:a2 S2:a3 S4:a4",
          "1 assign S2 a5",
          "1 remove S3",
          "store 503",
          "1 state cannot grow focus returns",
          "0 assign S1 a6",
          "time passes",
          "1 full disk import keep S2:a7",
          "hold writes",
          "1 assign S0 a8",
          "store answers",
          "0 focus returns",
          "0 another user",
          "0 signs back",
          "release 0"}},
        // With write marks counted on from a copied folder, the copy's write that never landed
        // was taken for the other install's that did (found with the marks counted so).
        {"AWriteOfACopiedFolderIsNotTakenForTheOtherInstallsWrite",
         {"0 assign S0 a1",  "hold writes",    "hold writes",    "0 back online",
          "0 focus returns", "2 copies 0",     "time passes",    "2 assign S0 a2",
          "2 restart",       "1 backup",       "1 remove S4",    "2 full disk move a2 S0 S2",
          "time passes",     "time passes",    "time passes",    "1 import keep S3:a1",
          "answer writes",   "0 assign S2 a3", "2 assign S3 a4", "0 focus returns"}},
        {"AMoveOnACopiedFolderIsNotTakenForTheOtherInstallsWrite",
         {"0 import overwrite S4:a1 S0:a2 S3:a3", "hold writes", "2 copies 0", "time passes", "2 copies 0", "release 0",
          "hold writes", "2 move a1 S4 S1", "time passes", "2 import keep S3:a4", "release 0", "0 move a1 S4 S0",
          "1 remove S2", "2 backup", "0 restart"}},
    });
}
