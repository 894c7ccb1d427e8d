#include "features/main/usecases/delete_assignment.h"
#include "features/main/usecases/export_assignments.h"
#include "features/main/usecases/import_assignments.h"
#include "features/main/usecases/save_assignment.h"
#include "features/main/usecases/save_assignments_to_cloud.h"
#include "features/main/usecases/sync_assignments.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "features/main/data/remote/assignments_codec.h"
#include "features/main/data/remote/assignments_key.h"
#include "features/main/data/remote/document_store_client.h"
#include "features/main/data/remote/fernet.h"
#include "features/main/data/remote/firebase_store.h"
#include "services/generic/image_picker.h"
#include "services/generic/launcher_service.h"
#include "services/generic/picker_service.h"
#include "start/register_instances.h"
#include "start/service_registry.h"
#include "support/fake_clock.h"
#include "support/fake_document_store.h"
#include "support/fake_file_dialogs.h"
#include "support/local_store_harness.h"
#include "support/log_capture.h"
#include "support/record_printers.h"
#include "support/recording_messenger_host.h"

#include <QCoroTask>
#include <QFile>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

void PrintTo(const AssignmentDto& dto, std::ostream* os)
{
    *os << dto.toString().toStdString();
}

namespace
{

constexpr qint64 nowSeconds = 1709647620;
const User user{QStringLiteral("user-1"), QStringLiteral("cora@example.com"), QStringLiteral("Cora"),
                QStringLiteral("Coach")};
const QString documentPath = QStringLiteral("tavrick-users/user-1");
const QDateTime synced = QDateTime::fromSecsSinceEpoch(1700000000);

Assignment a(const char* sensor, const char* athlete, std::optional<QDateTime> lastSync = std::nullopt)
{
    return {QString::fromUtf8(sensor), QString::fromUtf8(athlete), lastSync};
}
AssignmentDto dto(const char* sensor, const char* athlete)
{
    return {QString::fromUtf8(sensor), QString::fromUtf8(athlete)};
}

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 20'000);
}

// The assignment use cases over a real local store, the cloud document store on a loopback fake
// and answered file dialogs; messages go to a recording host.
class AssignmentUseCases : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        harness.open().saveUser(user);
        messenger.attach(&messages);
        build(server.baseUrl());
    }
    // A push still under way would end after the fixture is gone; let every write be answered.
    void TearDown() override
    {
        server.setFailureStatus(0);
        server.setHoldWrites(false);
        while (server.releaseHeldWrite()) {
        }
        if (server.count("PATCH") > 0)
            settle();
    }

    void build(const QString& documentStoreUrl)
    {
        firebaseStore = std::make_unique<FirebaseStore>(
            std::make_unique<DocumentStoreClient>(
                DocumentStoreSettings{documentStoreUrl, FakeDocumentStore::projectId, QStringLiteral("key"), 20s},
                clock),
            clock);
        saveToCloud = std::make_unique<SaveAssignmentsToCloud>(*firebaseStore, messenger);
        sync = std::make_unique<SyncAssignments>(store(), *firebaseStore, *saveToCloud, clock);
        saveAssignment = std::make_unique<SaveAssignment>(store(), *saveToCloud);
        deleteAssignment = std::make_unique<DeleteAssignment>(store(), *saveToCloud);
        importAssignments = std::make_unique<ImportAssignments>(store(), picker, messenger, *saveToCloud);
        exportAssignments = std::make_unique<ExportAssignments>(store(), harness.files(), launcher);
    }

    LocalStore& store() { return harness.store(); }

    void setLocal(const QList<Assignment>& list)
    {
        for (const Assignment& assignment : list)
            store().saveAssignment(assignment);
    }
    void setCloud(const QList<AssignmentDto>& list)
    {
        const QString text =
            AssignmentsCodec::encode(list, AssignmentsKey::fernetKey(user.emailAddress, user.id), nowSeconds);
        server.setDocument(documentPath, {{"assignments", {{"stringValue", text.toStdString()}}}});
    }
    QList<AssignmentDto> cloud() const
    {
        const auto fields = server.fields(documentPath);
        return AssignmentsCodec::decode({fields.has_value(), fields.value_or(json::object()), QString()},
                                        AssignmentsKey::fernetKey(user.emailAddress, user.id), nowSeconds);
    }
    // Writes a CSV file and lets the file dialog choose it.
    void pickFile(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("pick%1.csv").arg(++files));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        dialogs->openAnswer = [path, size = bytes.size()] { return FileDialogs::ChosenFile{path, size}; };
    }
    // Runs an import and waits until it has written to the cloud or shown a message.
    void import(bool overwrite)
    {
        const int writes = server.count("PATCH");
        const size_t shown = messages.requests.size();
        QCoro::waitFor(importAssignments->call(overwrite));
        ASSERT_TRUE(waitFor([&] { return server.count("PATCH") > writes || messages.requests.size() > shown; }));
        settle();
    }
    // Returns once the client has the answer to every write sent so far: a read of the document
    // is held back until then, and the pushes that waited for those answers have ended.
    void settle()
    {
        if (firebaseStore)
            QCoro::waitFor(firebaseStore->assignmentsChanges(user.emailAddress, user.id)->first(20s));
    }
    void expectOneGenericError()
    {
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_EQ(messages.requests[0].kind, SnackBarRequest::Kind::error);
        EXPECT_EQ(messages.requests[0].message, AppTexts::genericErrorMsg());
        EXPECT_TRUE(messages.requests[0].details.has_value());
    }

    FakeClock clock{QDateTime::fromSecsSinceEpoch(nowSeconds)};
    FakeDocumentStore server;
    LocalStoreHarness harness;
    ServiceRegistry registry{clock};
    AppMessenger messenger{errorDetailsThrough(registry)};
    RecordingMessengerHost messages;
    QTemporaryDir dir;
    int files = 0;
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    PickerService picker{nullptr, dialogs};
    LauncherService launcher{nullptr, dialogs};
    std::unique_ptr<FirebaseStore> firebaseStore;
    std::unique_ptr<SaveAssignmentsToCloud> saveToCloud;
    std::unique_ptr<SyncAssignments> sync;
    std::unique_ptr<SaveAssignment> saveAssignment;
    std::unique_ptr<DeleteAssignment> deleteAssignment;
    std::unique_ptr<ImportAssignments> importAssignments;
    std::unique_ptr<ExportAssignments> exportAssignments;
};

} // namespace

TEST_F(AssignmentUseCases, SyncMergesTheCloudIntoTheLocalListAndPushesTheResult)
{
    struct Case {
        const char* name;
        std::optional<QList<AssignmentDto>> cloud; // none: no document
        QList<Assignment> local;
        QList<Assignment> localAfter; // in store order (by sensor name)
        QList<AssignmentDto> cloudAfter;
    };
    const std::vector<Case> cases{
        {"NoDocument",
         std::nullopt,
         {a("A", "x"), a("B", "y")},
         {a("A", "x"), a("B", "y")},
         {dto("A", "x"), dto("B", "y")}},
        {"EmptyCloudList",
         QList<AssignmentDto>{},
         {a("A", "x"), a("B", "y")},
         {a("A", "x"), a("B", "y")},
         {dto("A", "x"), dto("B", "y")}},
        {"CloudAthleteWinsLocalTimeStays",
         QList<AssignmentDto>{dto("A", "x")},
         {a("A", "y", synced), a("B", "z")},
         {a("A", "x", synced), a("B", "z")},
         {dto("A", "x"), dto("B", "z")}},
        {"CloudOrderFirstThenLocalOnly",
         QList<AssignmentDto>{dto("C", "1"), dto("A", "2")},
         {a("B", "3")},
         {a("A", "2"), a("B", "3"), a("C", "1")},
         {dto("C", "1"), dto("A", "2"), dto("B", "3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().replaceAssignments(c.local);
        server.deleteDocument(documentPath);
        if (c.cloud)
            setCloud(*c.cloud);
        QCoro::waitFor(sync->call());
        EXPECT_EQ(store().getAssignments(), c.localAfter);
        EXPECT_EQ(cloud(), c.cloudAfter);
    }
    EXPECT_TRUE(messages.requests.empty());
}

TEST_F(AssignmentUseCases, SyncWithoutAUserDoesNothing)
{
    harness.store().signedOut();
    QCoro::waitFor(sync->call());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AssignmentUseCases, SyncKeepsEverythingWhenTheCloudCannotBeRead)
{
    struct Case {
        const char* name;
        json field;
    };
    const QByteArray otherKey(32, 'k');
    const std::vector<Case> cases{
        {"WrongKey", {{"stringValue", Fernet(otherKey).encrypt("[]", nowSeconds).toBase64().toStdString()}}},
        {"DamagedText", {{"stringValue", "not base64!"}}},
        {"FromTheFuture",
         {{"stringValue", Fernet(AssignmentsKey::fernetKey(user.emailAddress, user.id))
                              .encrypt("[]", nowSeconds + 61)
                              .toBase64()
                              .toStdString()}}},
        {"WrongShape", {{"integerValue", "7"}}},
    };
    setLocal({a("A", "x")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setDocument(documentPath, {{"assignments", c.field}});
        server.clearRequests();
        QCoro::waitFor(sync->call());
        EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("A", "x")});
        EXPECT_EQ(server.count("PATCH"), 0);
        EXPECT_EQ(server.fields(documentPath), json({{"assignments", c.field}}));
    }
    server.setFailureStatus(403);
    QCoro::waitFor(sync->call());
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("A", "x")});
}

TEST_F(AssignmentUseCases, SyncGivesUpAfterTwentySecondsWithoutAnAnswer)
{
    QTcpServer silent; // accepts, never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    build(QStringLiteral("http://127.0.0.1:%1/v1").arg(silent.serverPort()));
    setLocal({a("A", "x")});
    auto running = sync->call();
    ASSERT_TRUE(waitFor([&] { return silent.hasPendingConnections(); }));
    clock.advance(19s);
    EXPECT_FALSE(running.isReady());
    clock.advance(1s);
    QCoro::waitFor(std::move(running));
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("A", "x")});
}

TEST_F(AssignmentUseCases, SyncStoresOnlySensorNamesTheStoreCanKeyButPushesAll)
{
    const QString longName(300, u'S');
    setCloud({{longName, "x"}, dto("A", "y")});
    QCoro::waitFor(sync->call());
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("A", "y")});
    EXPECT_EQ(cloud(), (QList<AssignmentDto>{{longName, "x"}, dto("A", "y")}));
}

TEST_F(AssignmentUseCases, FailedCloudWriteShowsTheSyncMessageWithDetails)
{
    QCoro::waitFor(sync->call()); // the cloud list was read at sign-in
    server.setFailureStatus(503);
    QCoro::waitFor(saveToCloud->call(user, {a("A", "x")}));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].kind, SnackBarRequest::Kind::error);
    EXPECT_EQ(messages.requests[0].message, "Failed to sync assignments in the cloud");
    ASSERT_TRUE(messages.requests[0].details);
    EXPECT_TRUE(messages.requests[0].details->startsWith("The document store answered 503"));

    server.setFailureStatus(0);
    QCoro::waitFor(saveToCloud->call(user, {a("A", "x")}));
    EXPECT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(cloud(), QList<AssignmentDto>{dto("A", "x")});
}

TEST_F(AssignmentUseCases, SaveAndDeleteChangeTheStoreAtOnceAndPushTheWholeListInOrder)
{
    setLocal({a("A", "x")});
    QCoro::waitFor(sync->call()); // the cloud list was read at sign-in
    server.setHoldWrites(true);
    QCoro::waitFor(saveAssignment->call(a("B", "y")));
    EXPECT_EQ(store().getAssignments(), (QList<Assignment>{a("A", "x"), a("B", "y")}));
    QCoro::waitFor(deleteAssignment->call(QStringLiteral("A")));
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("B", "y")});

    ASSERT_TRUE(waitFor([&] { return server.heldWriteCount() == 1; }));
    server.releaseHeldWrite();
    EXPECT_EQ(cloud(), (QList<AssignmentDto>{dto("A", "x"), dto("B", "y")}));
    ASSERT_TRUE(waitFor([&] { return server.heldWriteCount() == 1; }));
    server.releaseHeldWrite();
    EXPECT_EQ(cloud(), QList<AssignmentDto>{dto("B", "y")});
}

TEST_F(AssignmentUseCases, ChangesBeforeTheCloudListWasReadWaitForTheReadAndAreMergedIntoIt)
{
    QList<AssignmentDto> team;
    for (int i = 0; i < 30; ++i)
        team << AssignmentDto{QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("ath-%1").arg(i)};
    setCloud(team);
    server.setFailureStatus(503);
    QCoro::waitFor(sync->call()); // the read at sign-in fails

    // Still unreadable: the change stays local, the team's list untouched.
    LogCapture logs;
    QCoro::waitFor(saveAssignment->call(a("NEW1", "x")));
    ASSERT_TRUE(waitFor([&] { return logs.messages("SyncAssignments").filter("Cannot read").size() == 1; }));
    EXPECT_EQ(server.count("PATCH"), 0);
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("NEW1", "x")});

    // Readable again: the next change reads the list first and pushes the merge.
    server.setFailureStatus(0);
    QCoro::waitFor(saveAssignment->call(a("NEW2", "y")));
    ASSERT_TRUE(waitFor([&] { return server.count("PATCH") == 1; }));
    settle();
    QList<AssignmentDto> expected = team;
    expected << dto("NEW1", "x") << dto("NEW2", "y");
    EXPECT_EQ(cloud(), expected);
    EXPECT_EQ(store().getAssignments().size(), 32);
    EXPECT_EQ(server.count("PATCH"), 1);
}

TEST_F(AssignmentUseCases, AFollowedCloudListIsMergedUntilTheCloudHoldsTheLocalListThenItReplacesIt)
{
    enum class Before { nothingRead, written, aWriteFailed };
    struct Case {
        const char* name;
        Before before;
        QList<AssignmentDto> followed;
        QList<Assignment> localAfter;
        std::optional<QList<AssignmentDto>> written; // none: nothing written
    };
    const QList<Assignment> local{a("A", "x", synced), a("B", "y")};
    const std::vector<Case> cases{
        {"NothingReadYet",
         Before::nothingRead,
         {dto("A", "z")},
         {a("A", "z", synced), a("B", "y")},
         QList<AssignmentDto>{dto("A", "z"), dto("B", "y")}},
        {"NothingReadYetAndNothingToAdd",
         Before::nothingRead,
         {dto("A", "z"), dto("B", "y")},
         {a("A", "z", synced), a("B", "y")},
         std::nullopt},
        {"WrittenSinceTheRead", Before::written, {dto("A", "z")}, {a("A", "z", synced)}, std::nullopt},
        {"AWriteFailedSince",
         Before::aWriteFailed,
         {dto("A", "z")},
         {a("A", "z", synced), a("B", "y")},
         QList<AssignmentDto>{dto("A", "z"), dto("B", "y")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(server.baseUrl()); // a new run of the app
        server.deleteDocument(documentPath);
        store().replaceAssignments(local);
        if (c.before != Before::nothingRead)
            QCoro::waitFor(sync->call()); // the read and write of sign-in
        if (c.before == Before::aWriteFailed) {
            server.setFailureStatus(503);
            QCoro::waitFor(saveToCloud->call(user, local));
            server.setFailureStatus(0);
        }
        const int writes = server.count("PATCH");

        sync->followedListArrived(user, c.followed);

        EXPECT_EQ(store().getAssignments(), c.localAfter);
        if (c.written) {
            ASSERT_TRUE(waitFor([&] { return server.count("PATCH") == writes + 1; }));
            settle();
            EXPECT_EQ(cloud(), *c.written);
        } else {
            settle();
            EXPECT_EQ(server.count("PATCH"), writes);
        }
    }
}

TEST_F(AssignmentUseCases, ImportMergesAsToldAndPushesTheResult)
{
    struct Case {
        const char* name;
        QByteArray file;
        bool overwrite;
        QList<Assignment> localAfter;
        QList<AssignmentDto> cloudAfter;
    };
    const QList<Assignment> local{a("A", "z", synced), a("B", "y")};
    const std::vector<Case> cases{
        {"KeepLocal", "Sensor name,Athlete ID\nA,x\nC,y\n", false, local, {dto("A", "z"), dto("B", "y")}},
        {"Overwrite",
         "Sensor name,Athlete ID\nA,x\nC,y\n",
         true,
         {a("A", "x"), a("C", "y")},
         {dto("A", "x"), dto("C", "y")}},
        {"CrLfReadsTheSame",
         "Sensor name,Athlete ID\r\nA,x\r\nC,y\r\n",
         true,
         {a("A", "x"), a("C", "y")},
         {dto("A", "x"), dto("C", "y")}},
        {"OnlyHeaderKeepsLocal", "Sensor name,Athlete ID\n", true, local, {dto("A", "z"), dto("B", "y")}},
        // E is kept although D has the same athlete: imported rows are compared with the local list only.
        {"LeadingZerosStay",
         "h,h\nD,007\nE,\"007\"",
         false,
         {a("A", "z", synced), a("B", "y"), a("D", "007"), a("E", "007")},
         {dto("A", "z"), dto("B", "y"), dto("D", "007"), dto("E", "007")}},
        {"SameSensorTwice",
         "h,h\nF,1\nF,2",
         true,
         {a("A", "z", synced), a("B", "y"), a("F", "2")},
         {dto("F", "1"), dto("F", "2"), dto("A", "z"), dto("B", "y")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().replaceAssignments(local);
        pickFile(c.file);
        import(c.overwrite);
        EXPECT_EQ(store().getAssignments(), c.localAfter);
        EXPECT_EQ(cloud(), c.cloudAfter);
    }
    EXPECT_TRUE(messages.requests.empty());
    EXPECT_EQ(dialogs->openRequests.back(), (FakeFileDialogs::OpenRequest{FileDialogs::OpenFilter::extension, "csv"}));
}

TEST_F(AssignmentUseCases, FailedImportsShowTheGenericMessageAndChangeNothing)
{
    struct Case {
        const char* name;
        QByteArray file;
    };
    const std::vector<Case> cases{
        {"BlankLineInTheMiddle", "h,h\nC,1\n\nD,2\n"},
        {"InvalidUtf8", "h,h\nC\xfe,1\n"},
        {"SensorNameTooLong", "h,h\n" + QByteArray(300, 'S') + ",1\n"},
    };
    setLocal({a("A", "x")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.requests.clear();
        pickFile(c.file);
        import(true);
        expectOneGenericError();
        EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("A", "x")});
        EXPECT_EQ(server.count("PATCH"), 0);
    }

    // The picked file is gone before it is read.
    messages.requests.clear();
    dialogs->openAnswer = [] { return FileDialogs::ChosenFile{QStringLiteral("/nonexistent/x.csv"), 1}; };
    import(true);
    expectOneGenericError();
}

TEST_F(AssignmentUseCases, PickerOutcomesOtherThanAFile)
{
    dialogs->openAnswer = {}; // cancelled
    QCoro::waitFor(importAssignments->call(true));
    QTest::qWait(20);
    EXPECT_TRUE(messages.requests.empty());

    dialogs->openAnswer = []() -> std::optional<FileDialogs::ChosenFile> { throw std::runtime_error("dialog broke"); };
    QCoro::waitFor(importAssignments->call(true));
    expectOneGenericError();
    EXPECT_TRUE(messages.requests[0].details->contains("dialog broke"));
    EXPECT_EQ(server.count("PATCH"), 0);
}

TEST_F(AssignmentUseCases, ExportWritesTheUsersAthletesAssignmentsAndOffersTheFile)
{
    store().saveAthletes({Athlete{"007", "a@x.org", "Ann", "One", {}}, Athlete{"a,b", "b@x.org", "Bo", "Two", {}},
                          Athlete{"say \"hi\"\nthere", "c@x.org", "Cy", "Three", {}}});
    setLocal({a("S1", "007"), a("S2", "a,b"), a("S3", "say \"hi\"\nthere"), a("S4", "not-an-athlete")});
    const QString chosen = dir.filePath(QStringLiteral("chosen.csv"));
    dialogs->saveAnswer = chosen;

    QCoro::waitFor(exportAssignments->call());

    const QByteArray expected = "Sensor name,Athlete ID\nS1,007\nS2,\"a,b\"\nS3,\"say \"\"hi\"\"\nthere\"";
    QFile stored(harness.files().appDocumentsFile(QStringLiteral("Cora Coach-assignments.csv")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), expected);
    EXPECT_EQ(dialogs->saveRequests, QStringList{"Cora Coach-assignments.csv"});
    QFile copy(chosen);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), expected);

    // Round trip: importing the export with overwrite gives the same assignments.
    store().replaceAssignments({});
    pickFile(expected);
    import(true);
    EXPECT_EQ(store().getAssignments(),
              (QList<Assignment>{a("S1", "007"), a("S2", "a,b"), a("S3", "say \"hi\"\nthere")}));
}

TEST_F(AssignmentUseCases, ExportWithoutMatchingAthletesHoldsOnlyTheHeader)
{
    setLocal({a("S1", "gone")});
    dialogs->saveAnswer.reset(); // cancelled: nothing is copied
    QCoro::waitFor(exportAssignments->call());
    QFile stored(harness.files().appDocumentsFile(QStringLiteral("Cora Coach-assignments.csv")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), "Sensor name,Athlete ID");
}
