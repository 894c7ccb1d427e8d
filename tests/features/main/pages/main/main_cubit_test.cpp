/*
 * Tests MainCubit through the fixture. The areas covered are the token step at page start and on
 * retry, refreshing athletes and activity types, store failures on a full disk, and restarting
 * failed uploads when the connection returns. Further tests cover following and merging the cloud
 * assignments list across pause, resume and close, the one-time cloud notice, tab changes and the
 * help link. Most tests seed the store and the fake cloud and call build() or started(). They then
 * either run a task to completion or use waitUntil for work driven by signals, the event loop or
 * the fake clock. The token cases are parameterised, so each expiry and server answer is its own
 * named test.
 */
#include "main_cubit_fixture.h"
#include "support/full_disk.h"

using namespace MainCubitFixtures;

namespace
{

// ---- token step ----

struct TokenCase {
    const char* name;
    // How long before the fake clock's now the stored access token expired.
    std::chrono::seconds expiredAgo;
    // Which server answer the case sets up before the page starts.
    enum class Answer { renewed, offline, rejected, failedWithoutMessage } answer;
    // Whether exactly one reauthentication request is expected, rather than none.
    bool renews;
    // The refresh error the page must end in; absent means success. An error with no errorDetails
    // accepts any non-empty details.
    std::optional<RefreshStates::Error> error;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << c.name;
}

class MainCubitTokenTest : public MainCubitTest, public testing::WithParamInterface<TokenCase>
{
};

TEST_P(MainCubitTokenTest, RenewsOnlyATokenExpiredMoreThanTwoDaysAgo)
{
    const TokenCase& c = GetParam();
    const QString before = store().getUserCredentials()->accessToken;
    switch (c.answer) {
    case TokenCase::Answer::renewed:
        setCredentialsExpiredAgo(c.expiredAgo);
        break;
    case TokenCase::Answer::offline:
        setCredentialsExpiredAgo(c.expiredAgo);
        // Offline: the harness reports no connection and the reauthentication call answers 503;
        // the page must show the no-internet error.
        services.remote.online = false;
        cloud().script("POST", FakeCloud::reauthenticatePath, {Reply::json(503, json::object())});
        break;
    case TokenCase::Answer::rejected:
        // Rejected: a refresh token the test expects the cloud to refuse, ending in the
        // session-ended message.
        setCredentialsExpiredAgo(c.expiredAgo, QStringLiteral("no-longer-valid"));
        break;
    case TokenCase::Answer::failedWithoutMessage:
        setCredentialsExpiredAgo(c.expiredAgo);
        cloud().script("POST", FakeCloud::reauthenticatePath, {Reply::json(500, json::object())});
        break;
    }

    started();

    // 48h renews nothing while 48h + 1s renews, so a token must be expired strictly longer than
    // two days.
    EXPECT_EQ(cloud().count(FakeCloud::reauthenticatePath), c.renews ? 1 : 0);
    if (c.error) {
        const auto* error = std::get_if<RefreshStates::Error>(&cubit->state().refreshState);
        ASSERT_NE(error, nullptr) << toString(cubit->state().refreshState).toStdString();
        EXPECT_EQ(error->errorMsg, c.error->errorMsg);
        if (c.error->errorDetails) {
            EXPECT_EQ(error->errorDetails, c.error->errorDetails);
        } else {
            EXPECT_FALSE(error->errorDetails.value_or(QString()).isEmpty());
        }
        // On any error the stored access token is left unchanged.
        EXPECT_EQ(store().getUserCredentials()->accessToken, before);
    } else {
        EXPECT_EQ(cubit->state().refreshState, RefreshState(RefreshStates::Success{}));
        // A renewal stores the token the cloud now holds; otherwise the old one stays.
        EXPECT_EQ(store().getUserCredentials()->accessToken, c.renews ? cloud().currentAccessToken() : before);
        if (c.renews) {
            EXPECT_NE(before, cloud().currentAccessToken());
        }
    }
    EXPECT_EQ(states.size(), 1u) << "one state after the token step, none for the busy start";
}

// The lambda turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Expiry, MainCubitTokenTest,
    testing::Values(TokenCase{"OneDayAgo", 24h, TokenCase::Answer::renewed, false, std::nullopt},
                    TokenCase{"ExactlyTwoDaysAgo", 48h, TokenCase::Answer::renewed, false, std::nullopt},
                    TokenCase{"TwoDaysAndASecondAgo", 48h + 1s, TokenCase::Answer::renewed, true, std::nullopt},
                    TokenCase{"ThreeDaysAgo", 72h, TokenCase::Answer::renewed, true, std::nullopt},
                    TokenCase{"ThreeDaysAgoOffline", 72h, TokenCase::Answer::offline, true,
                              RefreshStates::Error{AppTexts::noInternetMsg(), AppTexts::limitedFunctionalityDesktop()}},
                    TokenCase{"ThreeDaysAgoRejected", 72h, TokenCase::Answer::rejected, true,
                              RefreshStates::Error{QStringLiteral("Your session has ended."), std::nullopt}},
                    TokenCase{"ThreeDaysAgoFailedWithoutMessage", 72h, TokenCase::Answer::failedWithoutMessage, true,
                              RefreshStates::Error{AppTexts::genericErrorMsg(), std::nullopt}}),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST_F(MainCubitTest, RetryRunsTheTokenStepAgainAndShowsTheTabsOnSuccess)
{
    // 72h is past the two-day limit, so the start tries to renew, gets a 500 and leaves the page
    // in error.
    setCredentialsExpiredAgo(72h);
    cloud().script("POST", FakeCloud::reauthenticatePath, {Reply::json(500, json::object())});
    started();
    ASSERT_TRUE(std::holds_alternative<RefreshStates::Error>(cubit->state().refreshState));
    // With the script cleared, the retry gets the fake cloud's unscripted reply, which the test
    // expects to succeed.
    cloud().clearScript("POST", FakeCloud::reauthenticatePath);
    states.clear();

    // retryRequested is not awaited, so the test waits until both the in-progress state and the
    // success state have been emitted.
    cubit->retryRequested();

    ASSERT_TRUE(waitUntil([&] { return states.size() == 2; }));
    EXPECT_EQ(states[0].refreshState, RefreshState(RefreshStates::InProgress{}));
    EXPECT_EQ(states[1].refreshState, RefreshState(RefreshStates::Success{}));
    // Two calls: the failed one at start and the retried one.
    EXPECT_EQ(cloud().count(FakeCloud::reauthenticatePath), 2);
}

TEST_F(MainCubitTest, WithoutStoredCredentialsThePageGivesWayToTheLogInScreen)
{
    store().deleteUserCredentials();

    started();
    // Delivers events still queued in the event loop before the navigator log is read.
    QCoreApplication::processEvents();

    EXPECT_EQ(navigatorHost().log, QStringList{QStringLiteral("replaceAll:LogIn")});
    EXPECT_EQ(cubit->state(), MainState::initial());
    EXPECT_FALSE(cubit->isFollowingCloudAssignments());
    EXPECT_TRUE(navigatorHost().pendingFrameActions.empty()) << "no notice for a page that is leaving";
}

// ---- athletes and activity types ----

TEST_F(MainCubitTest, FetchedAthletesReachTheSensorsTabBeforeTheyAreStored)
{
    const QList<Athlete> fetched{athlete(athleteOne, "Ada"), athlete(athleteTwo, "Bo")};
    setAthletes({});
    cloud().account().athletesWithTags = json::array({athleteJson(fetched[0]), athleteJson(fetched[1])});
    build();
    QList<Athlete> toldTab;
    // The sentinel proves the slot ran: only the slot can make this list empty.
    QList<Athlete> storedWhenTold{athlete(QStringLiteral("sentinel"), "S")};
    QObject::connect(cubit.get(), &MainCubit::athletesUpdated, [&](const QList<Athlete>& athletes) {
        toldTab = athletes;
        // Reading the store inside the slot shows what was stored at the moment the tab was told.
        storedWhenTold = store().getAthletes();
    });

    runTask(cubit->refreshAthletes());

    EXPECT_EQ(toldTab, fetched);
    EXPECT_TRUE(storedWhenTold.isEmpty());
    EXPECT_EQ(store().getAthletes(), fetched);
    EXPECT_TRUE(messages().empty());
}

TEST_F(MainCubitTest, AthletesThatCannotBeFetchedStayAsStored)
{
    const QList<Athlete> kept{athlete(athleteOne, "Ada")};
    const struct {
        const char* name;
        bool online;
        Reply reply;
        bool showsError;
    } cases[] = {
        {"offline", false, droppedConnection(), false},
        {"server error", true, Reply::json(500, json::object()), true},
    };
    // One cubit serves both cases; the message count and the spy are taken per case, so each case
    // counts only its own.
    build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setAthletes(kept);
        services.remote.online = c.online;
        cloud().script("GET", FakeCloud::athletesPath, {c.reply});
        const size_t shown = messages().size();
        QSignalSpy told(cubit.get(), &MainCubit::athletesUpdated);

        runTask(cubit->refreshAthletes());

        EXPECT_EQ(store().getAthletes(), kept);
        // A failed fetch never tells the tab.
        EXPECT_EQ(told.count(), 0);
        ASSERT_EQ(messages().size(), shown + (c.showsError ? 1 : 0));
        if (c.showsError) {
            EXPECT_EQ(messages().back().message, AppTexts::genericErrorMsg());
            EXPECT_TRUE(messages().back().details.has_value());
        }
    }
}

TEST_F(MainCubitTest, ActivityTypesAreFetchedOnlyWhenTheLastRefreshIsOverTwoDaysOld)
{
    const struct {
        const char* name;
        std::optional<std::chrono::hours> refreshedAgo;
        bool fetches;
    } cases[] = {
        {"never refreshed", std::nullopt, true},
        {"refreshed a day ago", 24h, false},
        {"refreshed three days ago", 72h, true},
    };
    cloud().account().activities = {"Swim", "Bike"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().clearRequests();
        store().saveActivities({QStringLiteral("Running")});
        // A never-refreshed store is given a date long past instead of no value.
        const QDateTime last = c.refreshedAgo ? clock.now().addSecs(-std::chrono::seconds(*c.refreshedAgo).count())
                                              : QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        store().saveLastRefreshActivities(last);

        // Builds a new cubit for each case, replacing the one closed at the end of the previous
        // case.
        started();

        if (c.fetches) {
            // A fetch stamps the refresh time with the fake clock's now, which does not move, so
            // equality shows the fetch finished.
            ASSERT_TRUE(waitUntil([&] { return store().lastRefreshActivities() == clock.now(); }));
            EXPECT_EQ(store().getActivities(), (QStringList{QStringLiteral("Swim"), QStringLiteral("Bike")}));
        } else {
            // A whole exchange that started after the page's own requests.
            runTask(cubit->refreshAthletes());
            EXPECT_EQ(cloud().count(FakeCloud::activitiesPath), 0);
            EXPECT_EQ(store().lastRefreshActivities(), last);
        }
        cubit->close();
    }
}

TEST_F(MainCubitTest, WhatTheStoreCannotKeepShowsTheGenericMessageAndThePageGoesOn)
{
    // Expired credentials give refreshToken a renewal to store; the cloud lists a different
    // athlete than the store, so a refresh has athletes to write.
    setAthletes({athlete(athleteOne, "Ada")});
    setCredentialsExpiredAgo(72h);
    cloud().account().athletesWithTags = json::array({athleteJson(athlete(athleteTwo, "Bo"))});
    build();
    const struct {
        const char* name;
        std::function<void()> work;
    } cases[] = {
        {"fetched athletes", [&] { runTask(cubit->refreshAthletes()); }},
        {"the notice shown", [&] { cubit->appResumed(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t shown = messages().size();
        {
            // The full disk lasts only for this scope; the messages are counted after it ends.
            FullDisk full;
            c.work();
        }
        ASSERT_EQ(messages().size(), shown + 1);
        EXPECT_EQ(messages().back().message, AppTexts::genericErrorMsg());
        EXPECT_FALSE(messages().back().details.value_or(QString()).isEmpty());
    }

    RefreshState renewal;
    {
        FullDisk full;
        // The renewal's failure comes back in the returned RefreshState rather than only as a
        // message.
        renewal = runTask(cubit->refreshToken());
    }
    const auto* error = std::get_if<RefreshStates::Error>(&renewal);
    ASSERT_NE(error, nullptr) << "a renewed token the store cannot keep is the page's error, with Retry";
    EXPECT_EQ(error->errorMsg, AppTexts::genericErrorMsg());
    EXPECT_FALSE(error->errorDetails.value_or(QString()).isEmpty());
}

// ---- reachability and failed uploads ----

TEST(ProcessedUploads, KeepsUploadsOfKnownAthletesNewestFirstWithTheirAthlete)
{
    const Athlete ada = athlete(athleteOne, "Ada");
    const Athlete bo = athlete(athleteTwo, "Bo");
    auto upload = [](const char* id, const QString& athleteId, qint64 ms) {
        Upload u;
        u.id = QString::fromLatin1(id);
        u.athleteId = athleteId;
        u.uploadDateTime = QDateTime::fromMSecsSinceEpoch(ms);
        return u;
    };
    const QList<Upload> uploads{upload("old", athleteOne, 1000), upload("gone", QStringLiteral("ath-9"), 5000),
                                upload("new", athleteTwo, 3000), upload("newest", athleteOne, 3001)};

    // ath-9 is unknown, so "gone" is dropped; the rest sort newest first (3001, 3000, then 1000
    // ms), each paired with its athlete.
    const QList<Upload> result = processedUploads(uploads, {ada, bo});

    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[0], uploads[3].withAthlete(ada));
    EXPECT_EQ(result[1], uploads[2].withAthlete(bo));
    EXPECT_EQ(result[2], uploads[0].withAthlete(ada));
}

TEST_F(MainCubitTest, BackOnlineRestartsEachFailedUploadOfAKnownAthleteOnce)
{
    setAthletes({athlete(athleteOne, "Ada"), athlete(athleteTwo, "Bo")});
    struct Stored {
        const char* id;
        QString athleteId;
        UploadStatus status;
        bool restarted;
    };
    // Only uploads in error for an athlete the store knows are restarted; unknown athlete, in
    // progress, cancelled and successful rows are not.
    const Stored table[] = {
        {"r-error-1", athleteOne, UploadStatus::error, true},
        {"r-error-2", athleteTwo, UploadStatus::error, true},
        {"r-error-unknown", QStringLiteral("ath-9"), UploadStatus::error, false},
        {"r-running", athleteOne, UploadStatus::inProgress, false},
        {"r-cancelled", athleteOne, UploadStatus::cancelled, false},
        {"r-done", athleteTwo, UploadStatus::success, false},
    };
    // Each row is one second later than the row before, starting after this value, so every row
    // has its own time.
    qint64 ms = 1700000000000;
    for (const Stored& row : table) {
        Upload u;
        u.id = QString::fromLatin1(row.id);
        u.sensorName = QStringLiteral("Tavrick_A1");
        u.athleteId = row.athleteId;
        u.asiFileName = u.id + QStringLiteral(".asi");
        u.uploadDateTime = QDateTime::fromMSecsSinceEpoch(ms += 1000);
        u.status = row.status;
        // Each recording exists on disk, so a restarted upload has bytes to send.
        services.writeRecording(u.asiFileName, QByteArray("bytes of ") + row.id);
        store().saveUpload(u);
    }
    started();

    // defaultAnswer is what the monitor reports on the next notice; going offline must show the
    // no-internet message and restart nothing.
    monitor->defaultAnswer = false;
    monitor->notice(QStringLiteral("offline"));
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isInternetConnected; }));
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back().message, AppTexts::noInternetMsg());
    EXPECT_EQ(messages().back().details, AppTexts::limitedFunctionalityDesktop());
    EXPECT_EQ(cloud().count(FakeCloud::storagePrefix + QStringLiteral("r-error-1")), 0);

    monitor->defaultAnswer = true;
    monitor->notice(QStringLiteral("online"));
    // Waits until both restartable uploads reach success.
    ASSERT_TRUE(waitUntil([&] {
        int done = 0;
        for (const Upload& u : store().getUploads())
            done += u.id.startsWith(QStringLiteral("r-error-")) && u.status == UploadStatus::success;
        return done == 2;
    }));

    EXPECT_TRUE(cubit->state().isInternetConnected);
    for (const Stored& row : table) {
        SCOPED_TRACE(row.id);
        // Each restart reaches storage exactly once, so coming back online never restarts an
        // upload twice.
        EXPECT_EQ(cloud().count(FakeCloud::storagePrefix + QString::fromLatin1(row.id)), row.restarted ? 1 : 0);
    }
    // One begin-upload request per athlete.
    EXPECT_EQ(cloud().count(FakeCloud::beginUploadPrefix + athleteOne), 1);
    EXPECT_EQ(cloud().count(FakeCloud::beginUploadPrefix + athleteTwo), 1);
}

// ---- cloud assignments ----

TEST_F(MainCubitTest, BackOnlinePushesTheAssignmentChangesTheCloudDoesNotHoldYet)
{
    setCloudAssignments({{QStringLiteral("S1"), athleteOne}});
    started();
    ASSERT_TRUE(waitUntil([&] { return store().getAssignments().size() == 1; }));
    cubit->appPaused(); // not following: no cloud list will come

    // With the document store failing, S2 is saved locally but its push fails; settle() waits for
    // that push to end.
    documents.setFailureStatus(503);
    runTask(saveAssignment->call({QStringLiteral("S2"), athleteTwo, std::nullopt}));
    settle();
    documents.setFailureStatus(0);
    monitor->defaultAnswer = false;
    // The offline-then-online round must push the pending S2 even though the cubit is not
    // following.
    monitor->notice(QStringLiteral("offline"));
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isInternetConnected; }));
    monitor->defaultAnswer = true;
    monitor->notice(QStringLiteral("online"));

    ASSERT_TRUE(waitUntil([&] {
        return cloudAssignments() ==
               QList<AssignmentDto>{{QStringLiteral("S1"), athleteOne}, {QStringLiteral("S2"), athleteTwo}};
    }));
    EXPECT_FALSE(cubit->isFollowingCloudAssignments());
}

TEST_F(MainCubitTest, TheFirstCloudListIsMergedAndWrittenBackThenCloudListsDecide)
{
    const QDateTime synced = QDateTime::fromSecsSinceEpoch(1700000000);
    store().saveAssignment({QStringLiteral("S1"), athleteOne, synced});
    store().saveAssignment({QStringLiteral("S2"), athleteTwo, synced});
    // Cloud: S1 to ath-3, and S3; local: S1 to athleteOne, and S2, both with a sync time.
    setCloudAssignments({{QStringLiteral("S1"), QStringLiteral("ath-3")}, {QStringLiteral("S3"), athleteTwo}});

    started();

    // As at sign-in: the cloud's athlete wins, the local time stays, a local-only sensor stays
    // and is written to the cloud.
    const QList<AssignmentDto> written{{QStringLiteral("S1"), QStringLiteral("ath-3")},
                                       {QStringLiteral("S3"), athleteTwo},
                                       {QStringLiteral("S2"), athleteTwo}};
    ASSERT_TRUE(waitUntil([&] { return cloudAssignments() == written; }));
    settle();
    // After the merge, S1 takes ath-3 but keeps its local time, S2 keeps its time, and S3 comes
    // from the cloud with no time.
    EXPECT_EQ(store().getAssignments(), (QList<Assignment>{{QStringLiteral("S1"), QStringLiteral("ath-3"), synced},
                                                           {QStringLiteral("S2"), athleteTwo, synced},
                                                           {QStringLiteral("S3"), athleteTwo, std::nullopt}}));
    EXPECT_TRUE(cubit->isFollowingCloudAssignments());

    // Now the cloud holds this run's list: another computer's change replaces the local list,
    // including an empty one, and the sensors tab is told.
    QList<QList<Assignment>> told;
    QObject::connect(cubit.get(), &MainCubit::assignmentsReplaced,
                     [&](const QList<Assignment>& list) { told << list; });
    setCloudAssignments({{QStringLiteral("S1"), athleteOne}});
    // Advancing the fake clock 20 s brings the follower's next read of the cloud list.
    clock.advance(20s);
    const QList<Assignment> replaced{{QStringLiteral("S1"), athleteOne, synced}};
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty() && told.last() == replaced; }));
    EXPECT_EQ(store().getAssignments(), replaced);

    // An empty cloud list also replaces the local list.
    setCloudAssignments({});
    clock.advance(20s);
    ASSERT_TRUE(waitUntil([&] { return told.last().isEmpty(); }));
    EXPECT_TRUE(store().getAssignments().isEmpty());
}

TEST_F(MainCubitTest, AnAssignmentMadeWhileTheCloudIsDownSurvivesItsReturnAndReachesIt)
{
    documents.setFailureStatus(503);
    build();
    QList<QList<Assignment>> told;
    QObject::connect(cubit.get(), &MainCubit::assignmentsReplaced,
                     [&](const QList<Assignment>& list) { told << list; });
    runTask(cubit->pageStarted());
    ASSERT_TRUE(waitUntil([&] { return !messages().empty(); })) << "the first read fails";

    // Logs are captured from here on, so the one "Cannot read" line is the read asked for by this
    // save.
    LogCapture logs;
    const Assignment assigned{QStringLiteral("A1B2"), athleteOne, std::nullopt};
    runTask(saveAssignment->call(assigned));
    ASSERT_TRUE(waitUntil([&] { return logs.messages("SyncAssignments").filter("Cannot read").size() == 1; }))
        << "the write asked for a read, which failed too";
    // No PATCH reached the document store while it was failing.
    EXPECT_EQ(documents.count("PATCH"), 0);

    documents.setFailureStatus(0);
    clock.advance(20s); // the follower's next read is its first successful one

    ASSERT_TRUE(waitUntil([&] {
        return cloudAssignments() == QList<AssignmentDto>{{QStringLiteral("A1B2"), athleteOne}};
    }));
    EXPECT_EQ(store().getAssignments(), QList<Assignment>{assigned});
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), QList<Assignment>{assigned}) << "the card keeps its athlete";
}

TEST_F(MainCubitTest, CloudSensorNamesTooLongToStoreAreSkippedAndLaterListsStillApply)
{
    // A 300-character sensor name, which this test expects the store to refuse; only S1 is
    // expected to be stored.
    const QString tooLong(300, u'S');
    setCloudAssignments({{tooLong, athleteOne}, {QStringLiteral("S1"), athleteTwo}});
    started();
    ASSERT_TRUE(waitUntil([&] {
        return store().getAssignments() == QList<Assignment>{{QStringLiteral("S1"), athleteTwo, std::nullopt}};
    }));

    setCloudAssignments({{tooLong, athleteOne}, {QStringLiteral("S2"), athleteOne}});
    clock.advance(20s);

    ASSERT_TRUE(waitUntil([&] {
        return store().getAssignments() == QList<Assignment>{{QStringLiteral("S2"), athleteOne, std::nullopt}};
    }));
    // Skipping the long name shows no message.
    EXPECT_TRUE(messages().empty());
}

TEST_F(MainCubitTest, AnUnreadableCloudListIsReportedAndTheLocalListKept)
{
    const QList<Assignment> local{{QStringLiteral("S1"), athleteOne, std::nullopt}};
    store().saveAssignment(local[0]);
    // A field that is not a valid encoded list, so decoding it fails.
    documents.setRawField(documentPath(), QStringLiteral("assignments"), {{"stringValue", "not a token"}});

    started();

    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(messages().cbegin(), messages().cend(),
                           [](const SnackBarRequest& r) { return r.message == AppTexts::failureSyncAssignments(); });
    }));
    const auto shown = std::find_if(messages().cbegin(), messages().cend(), [](const SnackBarRequest& r) {
        return r.message == AppTexts::failureSyncAssignments();
    });
    EXPECT_EQ(shown->kind, SnackBarRequest::Kind::error);
    EXPECT_FALSE(shown->details.value_or(QString()).isEmpty());
    EXPECT_EQ(store().getAssignments(), local);
}

TEST_F(MainCubitTest, QuickFocusChangesLeaveOneFollowingOnlyWhileActive)
{
    setCloudAssignments({});
    build();
    int listsApplied = 0;
    QObject::connect(cubit.get(), &MainCubit::assignmentsReplaced, [&] { ++listsApplied; });
    runTask(cubit->pageStarted());
    ASSERT_EQ(liveFeeds(), 1);
    ASSERT_TRUE(waitUntil([&] { return listsApplied == 1; })) << "this run has read the cloud list";

    // Two quick pause and resume pairs must end with exactly one live feed.
    cubit->appPaused();
    cubit->appResumed();
    cubit->appPaused();
    cubit->appResumed();

    EXPECT_TRUE(cubit->isFollowingCloudAssignments());
    EXPECT_EQ(liveFeeds(), 1);

    cubit->appPaused();
    EXPECT_FALSE(cubit->isFollowingCloudAssignments());
    EXPECT_EQ(liveFeeds(), 0);

    // A cloud change while inactive is not applied; the next resume reads it.
    store().saveAssignment({QStringLiteral("S1"), athleteOne, std::nullopt});
    setCloudAssignments({{QStringLiteral("S9"), athleteTwo}});
    clock.advance(60s);
    EXPECT_EQ(store().getAssignments().size(), 1);
    EXPECT_EQ(store().getAssignments()[0].sensorName, QStringLiteral("S1"));

    // Resuming reads the cloud list again, which now replaces S1 with S9.
    cubit->appResumed();
    ASSERT_TRUE(waitUntil([&] {
        const QList<Assignment> now = store().getAssignments();
        return now.size() == 1 && now[0].sensorName == QStringLiteral("S9");
    }));
}

TEST_F(MainCubitTest, ClosingStopsFollowingAndEmitsNothingMore)
{
    setCloudAssignments({});
    started();
    // After close, a tab change and a resume must emit no state and start no feed.
    const size_t before = states.size();

    cubit->close();
    cubit->tabChangeRequested(MainTab::uploadsTab.index);
    cubit->appResumed();

    EXPECT_FALSE(cubit->isFollowingCloudAssignments());
    EXPECT_EQ(liveFeeds(), 0);
    EXPECT_EQ(states.size(), before);
}

// ---- notice, tabs, help ----

TEST_F(MainCubitTest, TheCloudAssignmentsNoticeIsShownOnceAfterTheFirstFrame)
{
    ASSERT_FALSE(store().shownCloudAssignments());

    started();

    // The shown flag is stored at once, but the dialog waits for the next frame; runFrame runs it
    // and calling the dialog builds the notice.
    EXPECT_TRUE(navigatorHost().dialogs.empty()) << "not before the frame";
    EXPECT_TRUE(store().shownCloudAssignments());
    navigatorHost().runFrame();
    ASSERT_EQ(navigatorHost().dialogs.size(), 1u);
    navigatorHost().dialogs[0]();
    EXPECT_EQ(noticesBuilt, 1);

    // Because the flag is stored, neither a resume nor opening the page again shows the notice a
    // second time.
    cubit->appResumed();
    navigatorHost().runFrame();
    EXPECT_EQ(navigatorHost().dialogs.size(), 1u);

    cubit->close();
    started(); // the page opened again
    navigatorHost().runFrame();
    EXPECT_EQ(navigatorHost().dialogs.size(), 1u);
}

TEST_F(MainCubitTest, SelectingATabEmitsOnlyAChange)
{
    started();
    states.clear();

    // Selecting the tab already shown emits nothing, so three requests give two states.
    cubit->tabChangeRequested(MainTab::uploadsTab.index);
    cubit->tabChangeRequested(MainTab::uploadsTab.index);
    cubit->tabChangeRequested(MainTab::settingsTab.index);

    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].currentTab, MainTab::uploadsTab);
    EXPECT_EQ(states[1].currentTab, MainTab::settingsTab);
    EXPECT_EQ(states[1].toString(),
              QStringLiteral("MainState(refreshState: RefreshState.success(), currentTab: MainTab(index: 2), "
                             "isInternetConnected: true)"));
}

TEST_F(MainCubitTest, HelpOpensTheSupportPage)
{
    build();

    cubit->helpRequested();

    // helpRequested returns before the link is opened, so the test waits for the opener to record
    // it; only scheme and path are checked.
    ASSERT_TRUE(waitUntil([&] { return !opener->opened.isEmpty(); }));
    EXPECT_EQ(QUrl(opener->opened[0]).scheme(), QStringLiteral("https"));
    EXPECT_EQ(QUrl(opener->opened[0]).path(), QStringLiteral("/tavrick-sync-for-mac-and-pc"));
}

} // namespace
