/*
 * Checks the signals LocalStore emits for uploads, assignments and firmware info. A write leaves
 * one notice per changed key, and deliverNotices hands them out; the list is read at delivery, so
 * every emission shows the state at that moment, not at the write. The fixture signs Ann in,
 * flushes the notices that produced, then records each emission through lambdas tied to one
 * listener object. The parameterised suite checks replaceAssignments: one emission per written
 * key, none for removals, other users' lists untouched, and a failed replace keeps the old list.
 */
#include "features/main/data/local/store/sample_records.h"

#include "services/generic/logger.h"
#include "support/local_store_harness.h"
#include "support/record_printers.h"

#include <gtest/gtest.h>

using namespace Samples;

namespace
{

// Records every emission of the three streams.
class StreamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.signedIn(annCredentials, ann, {});
        deliverNotices(); // nobody listened yet; nothing may be left over
        // Each lambda uses listener as its context, so disconnecting listener stops all three
        // recordings at once.
        QObject::connect(&store, &LocalStore::uploadsStream, &listener,
                         [this](const QList<Upload>& list) { uploads << list; });
        QObject::connect(&store, &LocalStore::assignmentsStream, &listener,
                         [this](const QList<Assignment>& list) { assignments << list; });
        QObject::connect(&store, &LocalStore::firmwareInfoStream, &listener,
                         [this](const FirmwareInfo& info) { firmwareInfos << info; });
    }

    LocalStoreHarness harness;
    // Initialised in declaration order, so harness exists before open() is called here; declaring
    // store first would open through an unconstructed harness.
    LocalStore& store = harness.open();
    QObject listener;
    QList<QList<Upload>> uploads;
    QList<QList<Assignment>> assignments;
    QList<FirmwareInfo> firmwareInfos;
};

// Collects the log lines of one logger while it lives.
class LogCapture final
{
public:
    // Installs a sink for as long as this object lives, keeping only lines from the named logger.
    explicit LogCapture(QString loggerName) : name_(std::move(loggerName))
    {
        LogHub::setSink([this](const LogRecord& record) {
            if (record.loggerName == name_)
                lines << record.message;
        });
    }
    // Clears the sink so the lambda, which captures this, is never called after destruction.
    ~LogCapture() { LogHub::setSink({}); }
    QStringList lines;

private:
    QString name_;
};

} // namespace

TEST_F(StreamsTest, NothingOnSubscribingThenTheWholeListOncePerChangedKey)
{
    // Connecting alone emits nothing.
    deliverNotices();
    EXPECT_TRUE(uploads.isEmpty());

    store.saveUpload(upload("a"));
    deliverNotices();
    EXPECT_EQ(uploads, (QList<QList<Upload>>{{upload("a")}}));

    uploads.clear();
    store.saveUpload(upload("b"));
    store.saveUpload(upload("c"));
    deliverNotices();
    // Read when delivered, so both emissions already hold the state after both writes.
    const QList<Upload> all{upload("a"), upload("b"), upload("c")};
    // Two writes give two emissions.
    EXPECT_EQ(uploads, (QList<QList<Upload>>{all, all}));

    uploads.clear();
    // Three deletions but two emissions: the never-stored upload changes no key.
    store.deleteUploads({upload("a"), upload("c"), upload("never-stored")});
    deliverNotices();
    EXPECT_EQ(uploads, (QList<QList<Upload>>{{upload("b")}, {upload("b")}}));
    // Upload changes never reach the other two streams.
    EXPECT_TRUE(assignments.isEmpty());
    EXPECT_TRUE(firmwareInfos.isEmpty());
}

TEST_F(StreamsTest, AChangeOfAnotherUsersKeyEmitsTheSignedInUsersList)
{
    store.saveAssignment(assignment("S1", "a1"));
    // Bob's assignment write still leaves a notice; delivery happens after switching back to Ann,
    // so both emissions carry her list.
    store.saveUser(bob);
    store.saveAssignment(assignment("S9", "b1"));
    store.saveUser(ann);
    deliverNotices();
    const QList<Assignment> annsList{assignment("S1", "a1")};
    // saveUser itself emits no assignment list; only the two assignment writes count.
    EXPECT_EQ(assignments, (QList<QList<Assignment>>{annsList, annsList}));
}

TEST_F(StreamsTest, AssignmentStreamFollowsSaveAndDelete)
{
    store.saveAssignment(assignment("S2", "a2"));
    store.saveAssignment(assignment("S1", "a1"));
    deliverNotices();
    // Ordered by sensor id, not by save order.
    const QList<Assignment> both{assignment("S1", "a1"), assignment("S2", "a2")};
    EXPECT_EQ(assignments, (QList<QList<Assignment>>{both, both}));

    assignments.clear();
    store.deleteAssignment("S2");
    // The second delete finds no key and adds no notice.
    store.deleteAssignment("S2");
    deliverNotices();
    EXPECT_EQ(assignments, (QList<QList<Assignment>>{{assignment("S1", "a1")}}));
}

TEST_F(StreamsTest, FirmwareInfoStreamOnlyHearsItsOwnKey)
{
    // Settings stored under other keys must not reach the firmware stream.
    store.saveNumDaysKeepUploads(7);
    store.saveCustomLogoFileName("logo.png");
    store.saveShownOnboarding();
    store.saveCurrentActivity("Run");
    deliverNotices();
    EXPECT_TRUE(firmwareInfos.isEmpty());

    store.saveFirmwareInfo(firmware);
    const FirmwareInfo loaded{"unknown", "custom.zip"};
    store.saveFirmwareInfo(loaded);
    deliverNotices();
    // Both notices deliver the last saved value.
    EXPECT_EQ(firmwareInfos, (QList<FirmwareInfo>{loaded, loaded}));
}

TEST_F(StreamsTest, ANoticeWhileNoUserIsStoredIsLoggedAndSkipped)
{
    LogCapture log("LocalStore");
    store.saveUpload(upload("a"));
    store.saveAssignment(assignment("S1", "a1"));
    // Signing out after the writes leaves two notices with no user to read for at delivery.
    store.signedOut();
    EXPECT_NO_THROW(deliverNotices());
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_TRUE(assignments.isEmpty());
    // One log line per skipped notice.
    EXPECT_EQ(log.lines.filter("no signed-in user").size(), 2) << log.lines.join('\n').toStdString();

    // The streams are still alive for the next user.
    store.saveUser(bob);
    store.saveUpload(upload("b"));
    deliverNotices();
    EXPECT_EQ(uploads, (QList<QList<Upload>>{{upload("b")}}));
}

TEST_F(StreamsTest, ADisconnectedListenerHearsNothingMore)
{
    // Drops every connection from store to listener.
    QObject::disconnect(&store, nullptr, &listener, nullptr);
    LogCapture log("LocalStore");
    store.saveUpload(upload("a"));
    store.signedOut();
    deliverNotices();
    EXPECT_TRUE(uploads.isEmpty());
    // With no receiver connected, the missing user is never logged.
    EXPECT_TRUE(log.lines.filter("no signed-in user").isEmpty());
}

namespace
{

// One row of the replaceAssignments table: Ann's assignments before, the replacement, her list
// afterwards and the expected emission count.
struct ReplaceCase {
    const char* name;
    QList<Assignment> stored;
    QList<Assignment> replacement;
    QList<Assignment> expected;
    int emissions; // one per written key, none for the deletions
};

// Prints only the case name in gtest output instead of the lists.
void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplaceAssignments : public StreamsTest, public ::testing::WithParamInterface<ReplaceCase>
{
};

// Stored for Bob before each case; the test ends by checking that Ann's replace left them intact.
const QList<Assignment> bobsAssignments{assignment("S1", "b1"), assignment("S2", "b2")};

} // namespace

TEST_P(ReplaceAssignments, MakesTheUsersListEqualAndEmitsOnlyForTheWrites)
{
    const ReplaceCase& c = GetParam();
    store.saveUser(bob);
    for (const Assignment& a : bobsAssignments)
        store.saveAssignment(a);
    store.saveUser(ann);
    for (const Assignment& a : c.stored)
        store.saveAssignment(a);
    // Flushes the setup's notices so only the replace's emissions are counted.
    deliverNotices();
    assignments.clear();

    store.replaceAssignments(c.replacement);
    EXPECT_EQ(store.getAssignments(), c.expected);
    deliverNotices();
    // emissions copies of the expected list, because each notice is read after the whole replace.
    EXPECT_EQ(assignments, (QList<QList<Assignment>>(c.emissions, c.expected)));

    store.saveUser(bob);
    EXPECT_EQ(store.getAssignments(), bobsAssignments);
}

// KeepDropAdd writes S3 and S1 and removes S2 (2); EmptyListDeletesAll only removes (0);
// LastOfOneSensorWins has two S1 entries but writes one key each for S1 and S2, keeping the later
// a9 (2); the lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    LocalStore, ReplaceAssignments,
    ::testing::Values(ReplaceCase{"KeepDropAdd",
                                  {assignment("S1", "a1"), assignment("S2", "a2")},
                                  {assignment("S3", "a3"), assignment("S1", "a1")},
                                  {assignment("S1", "a1"), assignment("S3", "a3")},
                                  2},
                      ReplaceCase{"EmptyListDeletesAll", {assignment("S1", "a1"), assignment("S2", "a2")}, {}, {}, 0},
                      ReplaceCase{"IntoEmpty", {}, {assignment("S1", "a1")}, {assignment("S1", "a1")}, 1},
                      ReplaceCase{
                          "LastOfOneSensorWins",
                          {assignment("S1", "a1")},
                          {assignment("S1", "a7"), assignment("S2", "a2"), assignment("S1", "a9", utc(2026, 1, 1))},
                          {assignment("S1", "a9", utc(2026, 1, 1)), assignment("S2", "a2")},
                          2},
                      ReplaceCase{"ChangedAthleteOfAKeptSensor",
                                  {assignment("S1", "a1"), assignment("S2", "a2")},
                                  {assignment("S2", "a5"), assignment("S1", "a1")},
                                  {assignment("S1", "a1"), assignment("S2", "a5")},
                                  2}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

TEST_F(StreamsTest, AReplacementThatCannotBeWrittenKeepsTheOldList)
{
    store.saveUser(ann);
    store.saveAssignment(assignment("S1", "a1"));
    store.saveAssignment(assignment("S2", "a2"));
    // 300 characters are more than a key can hold, so writing this assignment fails.
    const QString unkeyable(300, u'S'); // beyond what a key can hold

    // The failing entry comes after S3, yet S3 must not appear afterwards.
    EXPECT_THROW(store.replaceAssignments({assignment("S3", "a3"), assignment(unkeyable, "a4")}), std::runtime_error);

    EXPECT_EQ(store.getAssignments(), (QList<Assignment>{assignment("S1", "a1"), assignment("S2", "a2")}));
}

TEST_F(StreamsTest, AFailedReplaceLeavesTheAssignmentStreamAlive)
{
    // With no user signed in, the replace throws.
    store.signedOut();
    EXPECT_THROW(store.replaceAssignments({assignment("S1", "a1")}), std::runtime_error);

    store.saveUser(ann);
    store.saveAssignment(assignment("S1", "a1"));
    store.deleteAssignment("S1");
    deliverNotices();
    // The save and the delete both deliver after the delete, so both lists are empty; their
    // arrival shows the failed replace left the stream working.
    EXPECT_EQ(assignments, (QList<QList<Assignment>>{{}, {}}));
}
