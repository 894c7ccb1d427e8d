/*
 * Tests SignIn over a real local store, a fake cloud of scripted HTTP replies and a fake document
 * store of assignments, all built by SignInServices around a fake clock. The fixture gives the
 * cloud account one athlete, both plain and with a tag. Each test signs in with the account's
 * email and a password, then checks the SignInResult alternative and what the store keeps: user,
 * credentials, athletes, activities, current activity and assignment state. It also checks the
 * messages shown and the requests counted. A table covers the sign-in, activities and athletes
 * replies, online and offline; further tests cover a full disk, an empty activity list, and
 * signing in again after SignOut.
 */
#include "features/main/usecases/sign_in.h"

#include "app/app_texts.h"
#include "features/main/usecases/sign_out.h"
#include "support/fake_clock.h"
#include "support/full_disk.h"
#include "support/record_printers.h"
#include "support/recording_error_handler.h"
#include "support/run_task.h"
#include "support/sign_in_services.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;
using Reply = FakeCloud::Reply;

namespace SignInResultCase
{
// These printers sit in the result's own namespace, so GoogleTest finds them by argument-dependent
// lookup and prints a mismatched result through its toString.
void PrintTo(const Success& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
void PrintTo(const NoInternet& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
void PrintTo(const Failure& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
} // namespace SignInResultCase

namespace
{

// The athletes-with-tags answer: the account fields plus one tag. athleteInSignIn is the same
// athlete in the plain list, without tags.
const json athleteWithTag = {
    {"account",
     {{"accountId", "ath-1"}, {"username", "ada@example.com"}, {"firstName", "Ada"}, {"lastName", "Lovelace"}}},
    {"tags", {{{"tagId", {{"id", "t1"}}}, {"tagName", "Sprint"}}}}};
const json athleteInSignIn = {
    {"accountId", "ath-1"}, {"username", "ada@example.com"}, {"firstName", "Ada"}, {"lastName", "Lovelace"}};

// The athlete the store should hold. With the tag it matches a full sign-in. Without it, it
// matches a sign-in whose tagged-athletes request failed, as in the AthletesFail and
// AthletesOffline rows.
Athlete ada(bool withTag)
{
    Athlete athlete{QStringLiteral("ath-1"),
                    QStringLiteral("ada@example.com"),
                    QStringLiteral("Ada"),
                    QStringLiteral("Lovelace"),
                    {}};
    if (withTag)
        athlete.tags = {Tag{QStringLiteral("t1"), QStringLiteral("Sprint")}};
    return athlete;
}

// SignIn over a real local store, the fake cloud and the fake document store of assignments.
class SignInTest : public testing::Test
{
protected:
    SignInTest()
    {
        // The document store is started by SignInServices; the fixture only checks that it did.
        // Both athlete lists are set, so every test starts with the same cloud account.
        EXPECT_TRUE(documentsStarted);
        services.remote.cloud.account().athletes = json::array({athleteInSignIn});
        services.remote.cloud.account().athletesWithTags = json::array({athleteWithTag});
    }

    SignInResult signIn(const QString& password = FakeCloud::Account().password)
    {
        // The password defaults to the account's own, so a plain signIn() is a correct one.
        // runTask blocks until the task ends.
        return runTask(useCase.call(FakeCloud::Account().email, password));
    }
    // The user id of the next crash report.
    QString crashUserId()
    {
        // Sends a probe report and reads back the `userId` field of the last report, which shows
        // the user the crash service tags reports with.
        services.remote.crash.reportUnexpectedError(QStringLiteral("probe"), QString(), QStringLiteral("test"));
        return services.remote.crashReports().last().value(QStringLiteral("userId")).toString();
    }
    FakeCloud& cloud() { return services.remote.cloud; }
    LocalStore& store() { return services.store; }

    // The fixed start time lets lastRefreshActivities be compared with clock.now(). The clock is
    // declared before cloudSide, which takes it, and the references below bind into cloudSide, so
    // they come after it.
    FakeClock clock{QDateTime::fromSecsSinceEpoch(1709647620)};
    SignInServices cloudSide{clock};
    UploadServices& services = cloudSide.services;
    FakeDocumentStore& documents = cloudSide.documents;
    const bool documentsStarted = cloudSide.documentsStarted;
    SignIn& useCase = cloudSide.signIn;
};

} // namespace

TEST_F(SignInTest, StoresTheAccountChoosesAnActivityAndSyncsTheAssignments)
{
    // A full sign-in returns Success with the test user and the tagged athlete. The credentials
    // hold the cloud's current token, the offered activities are stored with the first one chosen,
    // and the refresh is stamped with the clock's now. At least one GET of the assignments happens
    // before the call returns, and no message is shown.
    const SignInResult result = signIn();

    EXPECT_EQ(result, SignInResult(SignInResultCase::Success{LocalStoreHarness::testUser(), {ada(true)}}));
    ASSERT_TRUE(store().getUserCredentials().has_value());
    EXPECT_EQ(store().getUserCredentials()->accessToken, cloud().currentAccessToken());
    EXPECT_EQ(store().getUser(), LocalStoreHarness::testUser());
    EXPECT_EQ(store().getAthletes(), QList<Athlete>{ada(true)});
    EXPECT_EQ(store().getActivities(), (QStringList{"Running", "Cycling"}));
    EXPECT_EQ(store().currentActivity(), QString("Running"));
    EXPECT_EQ(store().lastRefreshActivities(), clock.now());
    EXPECT_EQ(crashUserId(), QString("coach@example.com"));
    EXPECT_GE(documents.count("GET"), 1) << "the assignments are synced before the sign-in ends";
    EXPECT_TRUE(services.messages().empty());
}

// One table row. An empty reply leaves that endpoint to the fake cloud's normal answer. `online`
// switches the remote between online and offline, and the remaining fields give the expected
// result and what the store keeps and shows.
struct OutcomeCase {
    const char* name;
    bool online;
    std::optional<Reply> signInReply;
    std::optional<Reply> activitiesReply;
    std::optional<Reply> athletesReply;
    SignInResult expected; // failure details are checked by their start only
    QString detailsStart;
    bool staysSignedIn;
    std::optional<QString> shownMessage; // an error message shown during the sign-in
};

// Prints the row's name, so a failing row is named in GoogleTest's output.
void PrintTo(const OutcomeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SignInOutcome : public SignInTest, public testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(SignInOutcome, GivesTheResultStoresAndShowsWhatTheAnswersAllow)
{
    const OutcomeCase& c = GetParam();
    services.remote.online = c.online;
    // Only the endpoints the row names are scripted.
    if (c.signInReply)
        cloud().script("POST", FakeCloud::authenticatePath, {*c.signInReply});
    if (c.activitiesReply)
        cloud().script("GET", FakeCloud::activitiesPath, {*c.activitiesReply});
    if (c.athletesReply)
        cloud().script("GET", FakeCloud::athletesPath, {*c.athletesReply});

    SignInResult result = signIn();

    // The details of a failure carry request text that varies, so only their start is compared
    // with detailsStart. They are then overwritten with the expected details, so that EXPECT_EQ
    // compares the rest of the result exactly.
    if (auto* failure = std::get_if<SignInResultCase::Failure>(&result)) {
        EXPECT_TRUE(failure->errorDetails.value_or(QString()).startsWith(c.detailsStart))
            << failure->errorDetails.value_or("null").toStdString();
        failure->errorDetails = std::get<SignInResultCase::Failure>(c.expected).errorDetails;
    }
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(store().getUser().has_value(), c.staysSignedIn);
    EXPECT_EQ(store().getUserCredentials().has_value(), c.staysSignedIn);
    // A failed sign-in never asks for the athletes and never reads the assignment document.
    if (!c.staysSignedIn) {
        EXPECT_EQ(cloud().count(FakeCloud::athletesPath), 0);
        EXPECT_EQ(documents.count("GET"), 0) << "no assignment sync without a user";
    }
    // When the row names a message, exactly one error snack bar must be shown, and it must carry
    // details. Otherwise none may be shown.
    if (c.shownMessage) {
        ASSERT_EQ(services.messages().size(), 1u);
        EXPECT_EQ(services.messages()[0].kind, SnackBarRequest::Kind::error);
        EXPECT_EQ(services.messages()[0].message, *c.shownMessage);
        EXPECT_TRUE(services.messages()[0].details.has_value());
    } else {
        EXPECT_TRUE(services.messages().empty());
    }
}

// The 500 reply carries a userMessage, yet genericFailure, which the ActivitiesFail row expects,
// has no message. So that text is not passed on, unlike the 400 reply's text in WrongPassword.
const Reply serverError = Reply::json(500, {{"userMessage", "Not for the user"}});
const SignInResult withoutTags = SignInResultCase::Success{LocalStoreHarness::testUser(), {ada(false)}};
const SignInResult genericFailure = SignInResultCase::Failure{std::nullopt, QString()};

// An offline sign-in gives NoInternet, and a wrong password gives the server's message with
// details starting "POST ". A failed activities request or an empty list fails and signs out;
// offline, it gives the no-internet message with the limited-functionality details. Failing
// athletes still succeed without tags, keep the user signed in and show one error message.
INSTANTIATE_TEST_SUITE_P(
    Table, SignInOutcome,
    testing::Values(
        OutcomeCase{"SignInOffline", false, serverError, {}, {}, SignInResultCase::NoInternet{}, {}, false, {}},
        OutcomeCase{"WrongPassword",
                    true,
                    Reply::json(400, {{"userMessage", "Wrong password"}}),
                    {},
                    {},
                    SignInResultCase::Failure{QStringLiteral("Wrong password"), QString()},
                    QStringLiteral("POST "),
                    false,
                    {}},
        OutcomeCase{"ActivitiesFail", true, {}, serverError, {}, genericFailure, QStringLiteral("GET "), false, {}},
        OutcomeCase{"ActivitiesOffline",
                    false,
                    {},
                    serverError,
                    {},
                    SignInResultCase::Failure{AppTexts::noInternetMsg(), AppTexts::limitedFunctionalityDesktop()},
                    AppTexts::limitedFunctionalityDesktop(),
                    false,
                    {}},
        OutcomeCase{"NoActivityTypes",
                    true,
                    {},
                    Reply::json(200, {{"activities", json::array()}}),
                    {},
                    SignInResultCase::Failure{AppTexts::genericErrorMsg(), QString()},
                    QString(),
                    false,
                    {}},
        OutcomeCase{"AthletesFail", true, {}, {}, serverError, withoutTags, {}, true, AppTexts::genericErrorMsg()},
        OutcomeCase{"AthletesOffline", false, {}, {}, serverError, withoutTags, {}, true, AppTexts::noInternetMsg()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignInTest, AStoreThatCannotKeepTheAccountFailsWithTheGenericMessage)
{
    SignInResult result;
    {
        // The disk is full only inside this scope. The sign-in fails with the generic message and
        // some details, and keeps neither user nor credentials. After the scope the retry
        // succeeds.
        FullDisk full;
        result = signIn();
    }
    const auto* failure = std::get_if<SignInResultCase::Failure>(&result);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->errorMsg, AppTexts::genericErrorMsg());
    EXPECT_FALSE(failure->errorDetails.value_or("").isEmpty());
    EXPECT_FALSE(store().getUser().has_value());
    EXPECT_FALSE(store().getUserCredentials().has_value());

    EXPECT_TRUE(std::holds_alternative<SignInResultCase::Success>(signIn())) << "and it can be tried again";
}

// Reproduction: a store that could not keep the merged assignments ended the app right after
// the user typed their credentials.
TEST_F(SignInTest, ReproAStoreThatCannotKeepTheMergedAssignmentsFailsTheSignInAndTheAppGoesOn)
{
    // The hook sees every request to the document store. On the first request for the user's
    // assignment document it starts a FullDisk, so the merged list cannot be kept.
    const QString documentPath = FirebaseStore::collection + QStringLiteral("/") + LocalStoreHarness::testUser().id;
    std::optional<FullDisk> full;
    documents.setRequestHook([&](const FakeDocumentStore::Request& request) {
        if (request.documentPath == documentPath && !full)
            full.emplace(); // the disk fills while the cloud list is read
    });
    // No error may reach the recording handler: the store failure must come back as a Failure
    // result instead.
    RecordingErrorHandler crashHooks;

    const SignInResult result = signIn();
    // The disk is freed and the hook removed before the retry, which then succeeds and keeps an
    // assignment sync state.
    full.reset();
    documents.setRequestHook({});

    const auto* failure = std::get_if<SignInResultCase::Failure>(&result);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->errorMsg, AppTexts::genericErrorMsg());
    EXPECT_TRUE(failure->errorDetails.value_or("").contains("Cannot write")) << failure->errorDetails->toStdString();
    EXPECT_TRUE(crashHooks.errors.isEmpty());
    EXPECT_EQ(documents.count("PATCH"), 0) << "nothing merged, nothing written";

    EXPECT_TRUE(std::holds_alternative<SignInResultCase::Success>(signIn())) << "and it can be tried again";
    EXPECT_TRUE(store().getAssignmentSyncState().has_value()) << "the cloud list met and kept";
}

TEST_F(SignInTest, ASecondSignInKeepsTheCurrentActivityChosenBefore)
{
    ASSERT_TRUE(std::holds_alternative<SignInResultCase::Success>(signIn()));
    // Rowing is not among the activities the cloud offers. After signing out and in again, the
    // stored choice is kept rather than replaced by the first activity offered.
    store().saveCurrentActivity(QStringLiteral("Rowing")); // no longer offered by the service
    SignOut signOut(store(), services.remote.crash);
    runTask(signOut.call());

    ASSERT_TRUE(std::holds_alternative<SignInResultCase::Success>(signIn()));

    EXPECT_EQ(store().currentActivity(), QString("Rowing"));
}

TEST_F(SignInTest, AnEmptyActivityListFailsASecondSignInToo)
{
    ASSERT_TRUE(std::holds_alternative<SignInResultCase::Success>(signIn()));
    SignOut signOut(store(), services.remote.crash);
    runTask(signOut.call()); // the current activity stays stored
    // Even with a current activity kept from before, an empty list from the cloud fails the
    // sign-in and leaves neither user nor credentials.
    cloud().script("GET", FakeCloud::activitiesPath, {Reply::json(200, {{"activities", json::array()}})});

    const SignInResult result = signIn();

    const auto* failure = std::get_if<SignInResultCase::Failure>(&result);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->errorMsg, AppTexts::genericErrorMsg());
    EXPECT_FALSE(store().getUser().has_value());
    EXPECT_FALSE(store().getUserCredentials().has_value());
}

TEST_F(SignInTest, SigningInAgainFindsTheAssignmentsAndUploadsKeptBySignOut)
{
    ASSERT_TRUE(std::holds_alternative<SignInResultCase::Success>(signIn()));
    const Assignment assignment{QStringLiteral("Tavrick_0001"), QStringLiteral("ath-1"), std::nullopt};
    // An assignment changed locally and an upload in error are saved before SignOut. After the
    // next sign-in both are found unchanged.
    cloudSide.syncAssignments.changeLocally({assignment}); // as the assign screen does
    Upload upload;
    upload.id = QStringLiteral("u-1");
    upload.sensorName = assignment.sensorName;
    upload.athleteId = assignment.athleteId;
    upload.asiFileName = QStringLiteral("u-1.asi");
    upload.uploadDateTime = clock.now();
    upload.status = UploadStatus::error;
    store().saveUpload(upload);
    SignOut signOut(store(), services.remote.crash);
    runTask(signOut.call());

    ASSERT_TRUE(std::holds_alternative<SignInResultCase::Success>(signIn()));

    EXPECT_EQ(store().getAssignment(assignment.sensorName), assignment);
    EXPECT_EQ(store().getUploads(), QList<Upload>{upload});
}
