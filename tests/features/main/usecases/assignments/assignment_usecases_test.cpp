/*
 * Tests of the assignment use cases on the AssignmentUseCases fixture. Each test seeds the local
 * store with setLocal and the cloud document with setCloud or server faults, then drives sync,
 * save, delete, import, export or the follower. It then checks the store, the decoded cloud list,
 * the pending changes and the messages shown. A first sync->call() brings both sides in step, and
 * a 503 status then keeps later changes pending. settle() has to run after any pushing change
 * before cloud() is read. Case tables call useUser so that each case starts with nothing kept of
 * its own cloud list.
 */
#include "assignment_use_cases.h"

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

TEST_F(AssignmentUseCases, SyncWithNothingKeptBeforeMeetsTheCloudByTheSignInRulesAndPushesTheResult)
{
    struct Case {
        const char* name;
        std::optional<QList<AssignmentDto>> cloud; // none: no document
        QList<Assignment> local;
        QList<Assignment> localAfter; // in store order (by sensor name)
        QList<AssignmentDto> cloudAfter;
    };
    // The last case shows the ordering rule: the merged list is the cloud's entries in cloud order
    // (C, A) followed by local-only sensors (B), while the local store reads back sorted by sensor
    // name.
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
        useUser(QString::fromUtf8(c.name)); // nothing kept of this user's cloud list yet
        setLocal(c.local);
        if (c.cloud)
            setCloud(*c.cloud);
        // Every case ends with the cloud holding the merge, so no case may show a message; that is
        // checked once after the loop.
        EXPECT_EQ(QCoro::waitFor(sync->call()), std::nullopt);
        EXPECT_EQ(store().getAssignments(), c.localAfter);
        EXPECT_EQ(cloud(), c.cloudAfter);
        EXPECT_TRUE(pending().isEmpty()) << "the cloud holds everything";
    }
    EXPECT_TRUE(messages.requests.empty());
}

TEST_F(AssignmentUseCases, SyncMeetsTheCloudAgainstTheListKeptAtTheLastMeeting)
{
    // In step: both hold A, B, C.
    setLocal({a("A", "x", synced), a("B", "y"), a("C", "z")});
    // This first meeting pushes A, B, C and keeps that list as the base that the second meeting is
    // compared against.
    QCoro::waitFor(sync->call());
    ASSERT_EQ(cloud(), (QList<AssignmentDto>{dto("A", "x"), dto("B", "y"), dto("C", "z")}));

    // Signed out meanwhile: this computer's changes wait, another computer changes the cloud.
    server.setFailureStatus(503);
    // While writes are refused, the delete and the save still change the store at once and stay
    // pending.
    QCoro::waitFor(deleteAssignment->call(QStringLiteral("B")));
    QCoro::waitFor(saveAssignment->call(a("C", "mine")));
    // Waits until the refused pushes have been answered, so that lifting the failure status cannot
    // let one of them through.
    settle();
    server.setFailureStatus(0);
    setCloud({dto("A", "theirs"), dto("C", "theirs"), dto("D", "new")});

    QCoro::waitFor(sync->call());

    // A changed there only, B removed here only, C changed on both sides (here wins), D new there.
    const QList<AssignmentDto> expected{dto("A", "theirs"), dto("C", "mine"), dto("D", "new")};
    EXPECT_EQ(cloud(), expected);
    EXPECT_EQ(store().getAssignments(), (QList<Assignment>{a("A", "theirs", synced), a("C", "mine"), a("D", "new")}));
    EXPECT_TRUE(pending().isEmpty());
    // The base takes the update time the server gave the document just written, not the time of
    // the read before it.
    EXPECT_EQ(syncState().base, AssignmentSyncState::Base{server.updateTime(documentPath())}) << "the list written";
}

TEST_F(AssignmentUseCases, SyncWithoutAUserDoesNothing)
{
    // With no user signed in, the call makes no request to the server at all.
    harness.store().signedOut();
    EXPECT_EQ(QCoro::waitFor(sync->call()), std::nullopt);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AssignmentUseCases, SyncKeepsEverythingWhenTheCloudCannotBeRead)
{
    struct Case {
        const char* name;
        json field;
    };
    // 32 bytes of 'k' form a key that is not the one derived from this user's email and id.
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
    // Seeded once outside the loop, because no case reads the cloud successfully and so nothing of
    // it is ever kept.
    setLocal({a("A", "x")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setDocument(documentPath(), {{"assignments", c.field}});
        // Requests and messages are cleared so that each case's counts cover only its own sync.
        server.clearRequests();
        messages.requests.clear();
        QCoro::waitFor(sync->call());
        EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("A", "x")});
        EXPECT_EQ(server.count("PATCH"), 0);
        EXPECT_EQ(server.fields(documentPath()), json({{"assignments", c.field}}));
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_EQ(messages.requests[0].message, AppTexts::failureSyncAssignments());
    }
    // A 403 answer also leaves the local list as it was; the message it shows is not checked here.
    server.setFailureStatus(403);
    QCoro::waitFor(sync->call());
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("A", "x")});
}

TEST_F(AssignmentUseCases, SyncGivesUpAfterTwentySecondsWithoutAnAnswer)
{
    QTcpServer silent; // accepts, never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Points a new run of the app at a server that never answers, so only the timeout can end the
    // call.
    build(QStringLiteral("http://127.0.0.1:%1/v1").arg(silent.serverPort()));
    setLocal({a("A", "x")});
    auto running = sync->call();
    // The clock is advanced only once the request is connected, so the advances count against a
    // request already under way.
    ASSERT_TRUE(waitFor([&] { return silent.hasPendingConnections(); }));
    clock.advance(19s);
    EXPECT_FALSE(running.isReady());
    // The 19 seconds plus this one reach the 20-second timeout that build gives
    // DocumentStoreSettings.
    clock.advance(1s);
    QCoro::waitFor(std::move(running));
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("A", "x")});
    // Points the app back at the fake store so that TearDown's settle waits on a server that
    // answers.
    build(server.baseUrl());
}

TEST_F(AssignmentUseCases, CloudSensorNamesTheStoreCannotKeyStayInTheCloudThroughEveryPush)
{
    // A 300-character sensor name: the local store keeps only A, yet the long entry stays first in
    // the cloud list after B's push.
    const QString longName(300, u'S');
    setCloud({{longName, "x"}, dto("A", "y")});
    QCoro::waitFor(sync->call());
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("A", "y")});

    QCoro::waitFor(saveAssignment->call(a("B", "z")));
    settle();
    EXPECT_EQ(cloud(), (QList<AssignmentDto>{{longName, "x"}, dto("A", "y"), dto("B", "z")}));
}

// Reproduction: a change whose cloud write failed was undone by the next cloud list and never
// sent again, also when the app was started again in between.
TEST_F(AssignmentUseCases, ReproAChangeWhoseWriteFailedOutlivesTheNextCloudListAndIsSentAgain)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        bool restartBefore; // the store answers again only in the next run of the app
        QList<Assignment> localAfter;
    };
    const std::vector<Case> cases{
        {"Removal", [&] { QCoro::waitFor(deleteAssignment->call("B")); }, false, {a("A", "x")}},
        {"Reassignment", [&] { QCoro::waitFor(saveAssignment->call(a("B", "z"))); }, false, {a("A", "x"), a("B", "z")}},
        {"RemovalThenRestart", [&] { QCoro::waitFor(deleteAssignment->call("B")); }, true, {a("A", "x")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useUser(QString::fromUtf8(c.name));
        setLocal({a("A", "x"), a("B", "y")});
        QCoro::waitFor(sync->call()); // in step
        messages.requests.clear();

        // With the store refusing, the change is kept locally and exactly one failure message is
        // shown, whose details start with the status.
        server.setFailureStatus(503);
        c.change();
        settle();
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_EQ(messages.requests[0].message, "Failed to sync assignments in the cloud");
        EXPECT_TRUE(messages.requests[0].details.value_or("").startsWith("The document store answered 503"));

        if (c.restartBefore) {
            // The follower and sync are dropped before the store is reopened, so the new run can
            // learn of the pending change only from what the store kept.
            follower.reset();
            sync.reset();
            harness.open();
            build(server.baseUrl());
        }
        server.setFailureStatus(0);
        follow(); // the window regains the focus: the unchanged cloud list arrives
        EXPECT_EQ(store().getAssignments(), c.localAfter);
        // The followed list is merged with the pending change, and that merge pushes; the cloud is
        // compared only after the push is answered.
        settle();
        // The expected cloud is localAfter in the same order, athlete by athlete.
        QList<AssignmentDto> expected;
        for (const Assignment& kept : c.localAfter)
            expected << AssignmentDto{kept.sensorName, kept.athleteId};
        EXPECT_EQ(cloud(), expected);
        EXPECT_EQ(store().getAssignments(), c.localAfter);
        EXPECT_TRUE(pending().isEmpty());
        // The failure message from the refused write is still the only message: the later push
        // succeeds without showing anything.
        EXPECT_EQ(messages.requests.size(), 1u) << "nothing more to tell";
    }
}

// Reproduction: the confirmation of an earlier write, echoed to the follower, replaced the local
// list with that write's list while a later change was still on its way.
TEST_F(AssignmentUseCases, ReproAnEarlierWritesEchoLeavesALaterChangeInPlace)
{
    setLocal({a("A", "x")});
    QCoro::waitFor(sync->call());
    follow();

    // Held writes stay unanswered until released, so B's push waits at the server while C is saved
    // behind it.
    server.setHoldWrites(true);
    QCoro::waitFor(saveAssignment->call(a("B", "y")));
    ASSERT_TRUE(waitFor([&] { return server.heldWriteCount() == 1; }));
    QCoro::waitFor(saveAssignment->call(a("C", "z")));

    // B's write is confirmed and echoed while C's push waits for it.
    const int listsBefore = listsHandled;
    // Releasing B's write makes its confirmation reach the follower as a handled list; C must
    // still be in the store afterwards.
    server.releaseHeldWrite();
    ASSERT_TRUE(waitFor([&] { return listsHandled > listsBefore; }));
    EXPECT_EQ(store().getAssignments(), (QList<Assignment>{a("A", "x"), a("B", "y"), a("C", "z")}));

    // D is saved while C's write may still be held, then every held write is released in turn.
    QCoro::waitFor(saveAssignment->call(a("D", "w")));
    server.setHoldWrites(false);
    while (server.releaseHeldWrite()) {
    }
    settle();
    EXPECT_EQ(cloud(), (QList<AssignmentDto>{dto("A", "x"), dto("B", "y"), dto("C", "z"), dto("D", "w")}));
    EXPECT_EQ(store().getAssignments(), (QList<Assignment>{a("A", "x"), a("B", "y"), a("C", "z"), a("D", "w")}));
}

// Reproduction: a merge the local store could not keep (a full disk) still counted as the cloud
// list read, and the next change overwrote the team's list with the local one.
TEST_F(AssignmentUseCases, ReproAMergeTheStoreCouldNotKeepLeavesTheTeamsListToBeMergedLater)
{
    setCloud({dto("T1", "t1"), dto("T2", "t2")});
    setLocal({a("L1", "l1")});
    {
        // The full disk lasts until the end of this block, so only the follower's first merge
        // meets it.
        FullDisk full;
        follow();
    }
    expectOneGenericError();
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("L1", "l1")});
    // Because no base was kept, the next change merges by the sign-in rules rather than
    // overwriting the team's list.
    EXPECT_EQ(store().getAssignmentSyncState(), std::nullopt) << "nothing was kept of the cloud list";
    EXPECT_EQ(server.count("PATCH"), 0);

    QCoro::waitFor(saveAssignment->call(a("L2", "l2")));
    settle();
    // The team's entries come first in cloud order, then L1 and L2 from the local list.
    EXPECT_EQ(cloud(), (QList<AssignmentDto>{dto("T1", "t1"), dto("T2", "t2"), dto("L1", "l1"), dto("L2", "l2")}));
    EXPECT_EQ(store().getAssignments().size(), 4);
}

TEST_F(AssignmentUseCases, AStoreThatCannotKeepAChangeLeavesListPendingAndCloudAsTheyWere)
{
    setLocal({a("A", "x")});
    QCoro::waitFor(sync->call());
    const AssignmentSyncState before = syncState();
    // The file is written before the disk fills, so the import fails on storing its result rather
    // than on the pick.
    pickFile("h,h\nC,z\n");
    {
        FullDisk full;
        // runTask rethrows, so save and delete report the failure to the caller, while the import
        // only shows the generic message checked below.
        EXPECT_THROW(runTask(saveAssignment->call(a("B", "y"))), std::runtime_error);
        EXPECT_THROW(runTask(deleteAssignment->call("A")), std::runtime_error);
        QCoro::waitFor(importAssignments->call(true));
    }
    settle();
    expectOneGenericError();
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("A", "x")});
    // The sync state is compared whole, so no pending change from the three failed calls may have
    // been recorded.
    EXPECT_EQ(syncState(), before);
    EXPECT_EQ(cloud(), QList<AssignmentDto>{dto("A", "x")});
}

TEST_F(AssignmentUseCases, AFollowedListReplacesTheLocalListOnlyWhileNothingIsPending)
{
    struct Case {
        const char* name;
        bool metBefore;         // the cloud list was met and kept before
        bool changePendingHere; // B was reassigned here while the cloud was down
        QList<Assignment> localAfter;
        QList<AssignmentDto> cloudAfter;
    };
    const std::vector<Case> cases{
        {"NothingPendingReplaces", true, false, {a("A", "z", synced)}, {dto("A", "z")}},
        {"PendingIsMergedAndPushed", true, true, {a("A", "z", synced), a("B", "w")}, {dto("A", "z"), dto("B", "w")}},
        {"NothingMetBeforeMergesBySignInRules",
         false,
         false,
         {a("A", "z", synced), a("B", "y")},
         {dto("A", "z"), dto("B", "y")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useUser(QString::fromUtf8(c.name));
        // A carries a last-sync time; in every case it survives A's athlete changing to z.
        setLocal({a("A", "x", synced), a("B", "y")});
        if (c.metBefore)
            QCoro::waitFor(sync->call());
        if (c.changePendingHere) {
            server.setFailureStatus(503);
            QCoro::waitFor(saveAssignment->call(a("B", "w")));
            settle();
            server.setFailureStatus(0);
        }
        setCloud({dto("A", "z")}); // another computer reassigned A and removed B

        follow();

        // Without a base, B is a local-only sensor and is kept; with a base and nothing pending, B
        // follows the cloud's removal.
        EXPECT_EQ(store().getAssignments(), c.localAfter);
        settle();
        EXPECT_EQ(cloud(), c.cloudAfter);
        EXPECT_TRUE(pending().isEmpty());
    }
}

TEST_F(AssignmentUseCases, AWriteOverACloudListThatChangedSinceItWasReadReadsAgainAndMerges)
{
    setLocal({a("A", "x")});
    QCoro::waitFor(sync->call());
    server.setHoldWrites(true);
    QCoro::waitFor(saveAssignment->call(a("B", "mine")));
    ASSERT_TRUE(waitFor([&] { return server.heldWriteCount() == 1; }));
    // The cloud changes after B's write was sent but before it is answered, so the held write
    // meets a document that has moved.
    setCloud({dto("A", "x"), dto("C", "theirs")}); // written by another computer meanwhile

    server.setHoldWrites(false);
    // The refused write makes the sync read the cloud again and merge: the cloud keeps C after A,
    // and B is appended as local-only.
    server.releaseHeldWrite();
    settle();

    EXPECT_EQ(cloud(), (QList<AssignmentDto>{dto("A", "x"), dto("C", "theirs"), dto("B", "mine")}));
    EXPECT_EQ(store().getAssignments(), (QList<Assignment>{a("A", "x"), a("B", "mine"), a("C", "theirs")}));
    EXPECT_EQ(server.count("PATCH"), 3) << "in step, refused, written";
    EXPECT_TRUE(messages.requests.empty());
}

TEST_F(AssignmentUseCases, SaveAndDeleteChangeTheStoreAtOnceAndPushInTheOrderMade)
{
    setLocal({a("A", "x")});
    QCoro::waitFor(sync->call());
    server.setHoldWrites(true);
    // The store holds B at once, before any cloud write is answered.
    QCoro::waitFor(saveAssignment->call(a("B", "y")));
    EXPECT_EQ(store().getAssignments(), (QList<Assignment>{a("A", "x"), a("B", "y")}));
    ASSERT_TRUE(waitFor([&] { return server.heldWriteCount() == 1; }));
    QCoro::waitFor(deleteAssignment->call(QStringLiteral("A")));
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("B", "y")});

    server.releaseHeldWrite();
    // The first write carries the list as it was when B was saved, so A is still there until the
    // delete's own write follows.
    EXPECT_EQ(cloud(), (QList<AssignmentDto>{dto("A", "x"), dto("B", "y")}));
    ASSERT_TRUE(waitFor([&] { return server.heldWriteCount() == 1; }));
    server.releaseHeldWrite();
    settle();
    EXPECT_EQ(cloud(), QList<AssignmentDto>{dto("B", "y")});
}

TEST_F(AssignmentUseCases, ChangesWhileTheCloudCannotBeReadAreMergedIntoItsListOnceItCan)
{
    QList<AssignmentDto> team;
    for (int i = 0; i < 30; ++i)
        team << AssignmentDto{QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("ath-%1").arg(i)};
    setCloud(team);
    server.setFailureStatus(503);
    // The failed read at sign-in leaves nothing kept of the team's list, so no push may replace
    // it.
    QCoro::waitFor(sync->call()); // the read at sign-in fails

    // Still unreadable: the change stays local, the team's list untouched.
    LogCapture logs;
    QCoro::waitFor(saveAssignment->call(a("NEW1", "x")));
    settle();
    // Exactly one "Cannot read" log from SyncAssignments, and no write attempted.
    EXPECT_EQ(logs.messages("SyncAssignments").filter("Cannot read").size(), 1);
    EXPECT_EQ(server.count("PATCH"), 0);
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{a("NEW1", "x")});

    // Readable again: the next change reads the list first and pushes the merge.
    server.setFailureStatus(0);
    // Once the list is readable, the next change reads it first and sends the team's list plus
    // both local changes in a single PATCH.
    QCoro::waitFor(saveAssignment->call(a("NEW2", "y")));
    settle();
    QList<AssignmentDto> expected = team;
    expected << dto("NEW1", "x") << dto("NEW2", "y");
    EXPECT_EQ(cloud(), expected);
    EXPECT_EQ(store().getAssignments().size(), 32);
    EXPECT_EQ(server.count("PATCH"), 1);
}

TEST_F(AssignmentUseCases, AnImportAndAMoveAreOneChangeEach)
{
    setLocal({a("A", "x"), a("B", "y")});
    QCoro::waitFor(sync->call());
    server.setFailureStatus(503);

    // Overwrites A, drops B (its athlete is taken), adds C.
    pickFile("h,h\nA,1\nC,y\n");
    import(true);
    using Change = AssignmentSyncState::Change;
    // All three entries of the import share one change number, which is read from A's entry.
    const qint64 import = pending().value("A").number;
    EXPECT_EQ(pending(),
              (QMap<QString, Change>{{"A", {import, "1"}}, {"B", {import, std::nullopt}}, {"C", {import, "y"}}}));

    // The athlete on A moves to E.
    QCoro::waitFor(saveAssignment->call(a("E", "1"), QStringLiteral("A")));
    EXPECT_EQ(store().getAssignments(), (QList<Assignment>{a("C", "y"), a("E", "1")}));
    EXPECT_EQ(pending(), (QMap<QString, Change>{{"A", {import + 1, std::nullopt}},
                                                {"B", {import, std::nullopt}},
                                                {"C", {import, "y"}},
                                                {"E", {import + 1, "1"}}}));
    settle();

    server.setFailureStatus(0);
    // Once writes succeed, a sync sends all pending changes; the cloud is left with C and E only.
    QCoro::waitFor(sync->call());
    EXPECT_EQ(cloud(), (QList<AssignmentDto>{dto("C", "y"), dto("E", "1")}));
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
    // A has a synced time and B has none; KeepLocal leaves both untouched and does not add C,
    // whose athlete y is already B's.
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
        // The cloud gets the one entry per sensor the local store keeps.
        {"SameSensorTwice",
         "h,h\nF,1\nF,2",
         true,
         {a("A", "z", synced), a("B", "y"), a("F", "2")},
         {dto("A", "z"), dto("B", "y"), dto("F", "2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useUser(QString::fromUtf8(c.name));
        setLocal(local);
        QCoro::waitFor(sync->call()); // in step
        pickFile(c.file);
        import(c.overwrite);
        EXPECT_EQ(store().getAssignments(), c.localAfter);
        EXPECT_EQ(cloud(), c.cloudAfter);
    }
    EXPECT_TRUE(messages.requests.empty());
    // The import dialog is asked to filter by the csv extension.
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
    // The chosen path does not exist, so reading it fails after the pick and shows the generic
    // message.
    dialogs->openAnswer = [] { return FileDialogs::ChosenFile{QStringLiteral("/nonexistent/x.csv"), 1}; };
    import(true);
    expectOneGenericError();
}

TEST_F(AssignmentUseCases, PickerOutcomesOtherThanAFile)
{
    // An empty answer stands for a cancelled dialog; the short wait lets any late message arrive
    // before the check.
    dialogs->openAnswer = {}; // cancelled
    QCoro::waitFor(importAssignments->call(true));
    QTest::qWait(20);
    EXPECT_TRUE(messages.requests.empty());

    // A dialog that throws shows the generic message, and the exception's text goes into the
    // details.
    dialogs->openAnswer = []() -> std::optional<FileDialogs::ChosenFile> { throw std::runtime_error("dialog broke"); };
    QCoro::waitFor(importAssignments->call(true));
    expectOneGenericError();
    EXPECT_TRUE(messages.requests[0].details->contains("dialog broke"));
    EXPECT_EQ(server.count("PATCH"), 0);
}

TEST_F(AssignmentUseCases, ExportWritesTheUsersAthletesAssignmentsAndOffersTheFile)
{
    // The athlete ids are chosen to need CSV quoting: a leading zero, a comma, and quotes with a
    // newline.
    store().saveAthletes({Athlete{"007", "a@x.org", "Ann", "One", {}}, Athlete{"a,b", "b@x.org", "Bo", "Two", {}},
                          Athlete{"say \"hi\"\nthere", "c@x.org", "Cy", "Three", {}}});
    setLocal({a("S1", "007"), a("S2", "a,b"), a("S3", "say \"hi\"\nthere"), a("S4", "not-an-athlete")});
    const QString chosen = dir.filePath(QStringLiteral("chosen.csv"));
    dialogs->saveAnswer = chosen;

    QCoro::waitFor(exportAssignments->call());

    // Only assignments whose athlete is among the saved athletes are written, so S4 is absent.
    // Fields holding a comma, quote or newline are quoted with inner quotes doubled, and no
    // newline follows the last row.
    const QByteArray expected = "Sensor name,Athlete ID\nS1,007\nS2,\"a,b\"\nS3,\"say \"\"hi\"\"\nthere\"";
    // The file is first written to the app's documents folder under the user's first and last
    // name, then copied to the path the dialog chose.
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
    // With the save dialog cancelled, the file in the documents folder is still written.
    dialogs->saveAnswer.reset(); // cancelled: nothing is copied
    QCoro::waitFor(exportAssignments->call());
    QFile stored(harness.files().appDocumentsFile(QStringLiteral("Cora Coach-assignments.csv")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // Only the header is written, since "gone" is no saved athlete, and no newline follows it.
    EXPECT_EQ(stored.readAll(), "Sensor name,Athlete ID");
}
