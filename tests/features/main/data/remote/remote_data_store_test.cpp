/*
 * Exercises RemoteDataStore end to end against FakeCloud through RemoteDataStoreHarness, and in
 * the last test against a loopback HTTP server. The ErrorMapping table crosses online state, five
 * server answers and two operations into 20 cases. It checks how each failed exchange becomes
 * NoInternet, or a Failure whose details start with the method, URL, masked body, status and
 * answer. Other tests cover the sign-in and renewal requests, the mapping of activities and
 * athletes answers, answers of an unexpected shape that must be crash-reported, and answers that
 * never end.
 */
#include "features/main/data/remote/remote_data_store.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/loopback_http_server.h"
#include "support/record_printers.h"
#include "support/remote_data_store_harness.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QCryptographicHash>
#include <QTcpServer>

#include <gtest/gtest.h>

using nlohmann::ordered_json;
using namespace RemoteResultCase;
using namespace std::chrono_literals;

namespace
{

class RemoteDataStoreTest : public testing::Test
{
protected:
    SystemClock clock;
    // h takes the clock at construction, so clock must stay declared above it.
    RemoteDataStoreHarness h{clock};
};

// ---- Error mapping ----

enum class Answer { refused, status500WithUserMessage, status400Json, status400Text, status400List };
enum class Operation { signIn, getActivities };

struct MappingCase {
    bool online;
    Answer answer;
    Operation operation;
};

// Builds a case's name from its three fields; for example online, status400Json and signIn give
// OnlineStatus400JsonSignIn. The answers array is indexed by the Answer value, so it must follow
// the enum's order.
std::string caseName(const MappingCase& c)
{
    static const char* answers[] = {"Refused", "Status500WithUserMessage", "Status400Json", "Status400Text",
                                    "Status400List"};
    return std::string(c.online ? "Online" : "Offline") + answers[int(c.answer)] +
           (c.operation == Operation::signIn ? "SignIn" : "GetActivities");
}

// Lets gtest print a failing parameter by the same readable name instead of its raw bytes.
void PrintTo(const MappingCase& c, std::ostream* os)
{
    *os << caseName(c);
}

class ErrorMapping : public RemoteDataStoreTest, public testing::WithParamInterface<MappingCase>
{
};

TEST_P(ErrorMapping, FailedExchangeBecomesNoInternetOrFailureWithDetails)
{
    const MappingCase& c = GetParam();
    // An offline case expects NoInternet whatever the server was scripted to answer.
    h.online = c.online;
    const QString path = c.operation == Operation::signIn ? FakeCloud::authenticatePath : FakeCloud::activitiesPath;
    const QByteArray method = c.operation == Operation::signIn ? "POST" : "GET";
    QString base = h.cloud.apiBaseUrl();
    switch (c.answer) {
    case Answer::refused: {
        // Binding port 0 gets an unused port from the system, and the base URL is set in the
        // environment before h.build() below.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        qputenv("TAVRICK_API_BASE_URL", base.toUtf8());
        break; // nothing listens there once the probe is gone
    }
    case Answer::status500WithUserMessage:
        h.cloud.script(method, path, {FakeCloud::Reply::json(500, {{"userMessage", "Try later"}})});
        break;
    case Answer::status400Json:
        h.cloud.script(method, path, {FakeCloud::Reply::json(400, {{"userMessage", "Wrong password"}, {"code", 7}})});
        break;
    case Answer::status400Text:
        h.cloud.script(method, path, {FakeCloud::Reply::text(400, "userMessage: plain")});
        break;
    case Answer::status400List:
        // A JSON list rather than an object, so there is no userMessage field to read.
        h.cloud.script(method, path, {FakeCloud::Reply::json(400, {"userMessage", "x"})});
        break;
    }
    RemoteDataStore& store = h.build();

    std::optional<QString> errorMsg;
    QString details;
    bool noInternet = false;
    if (c.operation == Operation::signIn) {
        const auto result = QCoro::waitFor(store.signIn(QStringLiteral("a@b.c"), QStringLiteral("pw-canary")));
        noInternet = std::holds_alternative<NoInternet<SignInRemote>>(result);
        if (const auto* failure = std::get_if<Failure<SignInRemote>>(&result)) {
            errorMsg = failure->errorMsg;
            details = failure->errorDetails;
        } else {
            ASSERT_TRUE(noInternet) << toString(result).toStdString();
        }
    } else {
        const auto result = QCoro::waitFor(store.getActivities());
        noInternet = std::holds_alternative<NoInternet<ActivitiesRemote>>(result);
        if (const auto* failure = std::get_if<Failure<ActivitiesRemote>>(&result)) {
            errorMsg = failure->errorMsg;
            details = failure->errorDetails;
        } else {
            ASSERT_TRUE(noInternet) << toString(result).toStdString();
        }
    }

    if (!c.online) {
        EXPECT_TRUE(noInternet);
        return;
    }
    ASSERT_FALSE(noInternet);
    // Only sign-in surfaces the server's userMessage, and only from a JSON object; the text and
    // list bodies and every activities failure leave errorMsg empty.
    const bool messageExpected = c.operation == Operation::signIn &&
                                 (c.answer == Answer::status500WithUserMessage || c.answer == Answer::status400Json);
    if (messageExpected)
        EXPECT_EQ(errorMsg,
                  c.answer == Answer::status400Json ? QStringLiteral("Wrong password") : QStringLiteral("Try later"));
    else
        EXPECT_EQ(errorMsg, std::nullopt);

    const QString requestBody =
        c.operation == Operation::signIn ? QStringLiteral("{email: a@b.c, password: *****}") : QStringLiteral("null");
    // The details start with the method and URL, then the request body with its password masked,
    // or null for a GET. Next come the status and the answer with unquoted keys and values. A
    // refused connection leaves the status and answer empty, so only blank lines follow the body.
    QString expectedStart = QString::fromLatin1(method) + QLatin1Char(' ') + base + path + QLatin1Char('\n') +
                            requestBody + QLatin1Char('\n');
    switch (c.answer) {
    case Answer::refused:
        expectedStart += QStringLiteral("\n\n");
        break;
    case Answer::status500WithUserMessage:
        expectedStart += QStringLiteral("500\n\n{userMessage: Try later}\n\n");
        break;
    case Answer::status400Json:
        expectedStart += QStringLiteral("400\n\n{userMessage: Wrong password, code: 7}\n\n");
        break;
    case Answer::status400Text:
        expectedStart += QStringLiteral("400\n\nuserMessage: plain\n\n");
        break;
    case Answer::status400List:
        expectedStart += QStringLiteral("400\n\n[userMessage, x]\n\n");
        break;
    }
    EXPECT_TRUE(details.startsWith(expectedStart)) << details.toStdString();
    // The password must not appear anywhere in the details, not just in the body line.
    EXPECT_FALSE(details.contains(QStringLiteral("pw-canary")));
    EXPECT_TRUE(h.crashReports().isEmpty()) << "failed exchanges are not reported";
}

// Nests online, answer and operation, so each of the 2 × 5 × 2 = 20 combinations appears exactly
// once.
std::vector<MappingCase> mappingCases()
{
    std::vector<MappingCase> cases;
    for (bool online : {true, false})
        for (Answer answer : {Answer::refused, Answer::status500WithUserMessage, Answer::status400Json,
                              Answer::status400Text, Answer::status400List})
            for (Operation operation : {Operation::signIn, Operation::getActivities})
                cases.push_back({online, answer, operation});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorMapping, testing::ValuesIn(mappingCases()),
                         [](const auto& info) { return caseName(info.param); });

// ---- Sign-in and renewal ----

TEST_F(RemoteDataStoreTest, SignInSendsEmailAndPasswordWithoutTokenAndMapsTheAnswer)
{
    h.cloud.account().athletes = {{{"accountId", "a1"}, {"firstName", "Ann"}, {"lastName", "Adams"}}};
    h.signedIn(); // a stored token must still not be sent to the authentication path
    RemoteDataStore& store = h.build();
    const auto result = QCoro::waitFor(store.signIn(h.cloud.account().email, h.cloud.account().password));

    const auto* success = std::get_if<SignedIn<SignInRemote>>(&result);
    ASSERT_TRUE(success) << toString(result).toStdString();
    EXPECT_EQ(success->userCredentials.accessToken, h.cloud.currentAccessToken());
    EXPECT_EQ(success->userCredentials.refreshToken, h.cloud.currentRefreshToken());
    EXPECT_EQ(success->userCredentials.email, h.cloud.account().email);
    EXPECT_EQ(success->user, (User{"acc-1", "coach@example.com", "Cora", "Coach"}));
    EXPECT_EQ(success->athletes, (QList<Athlete>{{"a1", "", "Ann", "Adams", {}}}));

    const auto requests = h.cloud.requests(FakeCloud::authenticatePath);
    ASSERT_EQ(requests.size(), 1);
    // The body holds exactly the email and password as given, with email first.
    EXPECT_EQ(requests[0].body, R"({"email":"coach@example.com","password":"s3cret-Passw0rd"})");
    EXPECT_FALSE(requests[0].hasHeader("authorization"));
}

TEST_F(RemoteDataStoreTest, RefreshTokenUsesItsOwnClientAndTheStoredEmail)
{
    const UserCredentials stored = h.signedIn();
    // Without the username the answer has no email, so the renewed credentials must take the email
    // passed in, while the user's emailAddress stays empty.
    h.cloud.account().account.erase("username");
    RemoteDataStore& store = h.build();
    const auto result = QCoro::waitFor(store.refreshToken(UserCredentials{
        stored.accessToken, stored.refreshToken, QStringLiteral("stored@x.io"), stored.accessTokenExpiration}));

    const auto* success = std::get_if<SignedIn<UserCredentialsRemote>>(&result);
    ASSERT_TRUE(success) << toString(result).toStdString();
    EXPECT_EQ(success->userCredentials.email, QStringLiteral("stored@x.io"));
    EXPECT_EQ(success->user.emailAddress, QString());
    EXPECT_NE(success->userCredentials.accessToken, stored.accessToken);
    const auto requests = h.cloud.requests(FakeCloud::reauthenticatePath);
    ASSERT_EQ(requests.size(), 1);
    // The renewal body holds only the refresh token, and no Authorization header is sent with it.
    EXPECT_EQ(requests[0].body, QByteArray(R"({"refreshToken":")") + stored.refreshToken.toUtf8() + "\"}");
    EXPECT_FALSE(requests[0].hasHeader("authorization"));
}

TEST_F(RemoteDataStoreTest, RefusedRenewalCarriesTheServiceMessage)
{
    RemoteDataStore& store = h.build();
    // Nobody is signed in and the refresh token is unknown; the refusal's message becomes
    // errorMsg, and the details show the body with the token masked.
    const auto result = QCoro::waitFor(store.refreshToken(UserCredentials{"a", "wrong", "e@x.io", {}}));
    const auto* failure = std::get_if<Failure<UserCredentialsRemote>>(&result);
    ASSERT_TRUE(failure) << toString(result).toStdString();
    EXPECT_EQ(failure->errorMsg, QStringLiteral("Your session has ended."));
    EXPECT_TRUE(failure->errorDetails.contains(QStringLiteral("{refreshToken: *****}")));
    EXPECT_FALSE(failure->errorDetails.contains(QStringLiteral("wrong")));
}

// ---- Activities and athletes ----

TEST_F(RemoteDataStoreTest, ActivitiesKeepTheAnswersOrderAndCarryTheToken)
{
    const UserCredentials stored = h.signedIn();
    h.cloud.account().activities = {"Swim", "Bike", "Run"};
    RemoteDataStore& store = h.build();
    const auto result = QCoro::waitFor(store.getActivities());
    // The activities come back in the order the answer listed them.
    EXPECT_EQ(result, ActivitiesResult(Activities{{"Swim", "Bike", "Run"}}));
    EXPECT_EQ(h.cloud.requests(FakeCloud::activitiesPath)[0].header("authorization"),
              "Bearer " + stored.accessToken.toUtf8());
}

// Builds one entry of the athletes answer, with the account fields nested under account and the
// tags beside it; the username is the id followed by @x.io.
ordered_json athlete(const char* id, const char* first, const char* last, ordered_json tags = ordered_json::array())
{
    return {{"account",
             {{"accountId", id}, {"username", std::string(id) + "@x.io"}, {"firstName", first}, {"lastName", last}}},
            {"tags", tags}};
}

TEST_F(RemoteDataStoreTest, AthletesAreSortedByLowerCasedNameAndDeduplicatedById)
{
    const struct {
        const char* name;
        ordered_json answer;
        QStringList expectedIds;
    } cases[] = {
        {"case-insensitive order", {athlete("b", "anna", "Berg"), athlete("a", "Anna", "Adams")}, {"a", "b"}},
        {"equal lower-cased names keep the answer's order",
         {athlete("x", "Sam", "Lee"), athlete("y", "sam", "lee"), athlete("z", "SAM", "LEE")},
         {"x", "y", "z"}},
        {"the duplicate that sorts first stays",
         {athlete("d", "Zed", "Last"), athlete("e", "Mid", "Person"), athlete("d", "Abe", "First")},
         {"d", "e"}},
        {"empty answer", ordered_json::array(), {}},
    };
    // The sort compares lower-cased names and is stable, so equal keys keep the answer's order.
    // For a repeated id, the entry that sorts first is kept: Abe First sorts before Mid Person and
    // Zed Last, so d appears once, ahead of e.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteDataStoreHarness harness(clock);
        harness.signedIn();
        harness.cloud.account().athletesWithTags = c.answer;
        RemoteDataStore& store = harness.build();
        const auto result = QCoro::waitFor(store.getAthletes());
        const auto* success = std::get_if<Athletes>(&result);
        ASSERT_TRUE(success) << toString(result).toStdString();
        QStringList ids;
        for (const Athlete& a : success->athletes)
            ids << a.id;
        EXPECT_EQ(ids, c.expectedIds);
    }
}

TEST_F(RemoteDataStoreTest, DuplicateKeepsTheFirstAfterSortingWithItsTags)
{
    h.signedIn();
    h.cloud.account().athletesWithTags = {
        athlete("d", "Zed", "Last", {{{"tagId", {{"id", "t9"}}}, {"tagName", "Late"}}}),
        athlete("d", "Abe", "First",
                {{{"tagId", {{"id", "t2"}}}, {"tagName", "B"}}, {{"tagId", {{"id", "t1"}}}, {"tagName", "A"}}})};
    RemoteDataStore& store = h.build();
    const auto result = QCoro::waitFor(store.getAthletes());
    // The kept duplicate brings its own tags in the answer's order, and its username as the email.
    EXPECT_EQ(result,
              AthletesResult(Athletes{{Athlete{"d", "d@x.io", "Abe", "First", {Tag{"t2", "B"}, Tag{"t1", "A"}}}}}));
}

TEST_F(RemoteDataStoreTest, AnswerOfAnUnexpectedShapeIsReportedAndFails)
{
    const struct {
        const char* name;
        QString path;
        FakeCloud::Reply reply;
        std::function<QString(RemoteDataStore&)> run; // the failure's details, or "" when not a failure
    } cases[] = {
        {"tag id as a number", FakeCloud::athletesPath,
         FakeCloud::Reply::json(200, {athlete("a", "A", "B", {{{"tagId", {{"id", 5}}}, {"tagName", "T"}}})}),
         [](RemoteDataStore& s) {
             const auto r = QCoro::waitFor(s.getAthletes());
             const auto* f = std::get_if<Failure<AthletesRemote>>(&r);
             return f && !f->errorMsg ? f->errorDetails : QString();
         }},
        {"athletes answer is an object", FakeCloud::athletesPath, FakeCloud::Reply::json(200, {{"a", 1}}),
         [](RemoteDataStore& s) {
             const auto r = QCoro::waitFor(s.getAthletes());
             const auto* f = std::get_if<Failure<AthletesRemote>>(&r);
             return f ? f->errorDetails : QString();
         }},
        {"activity that is not a text", FakeCloud::activitiesPath,
         FakeCloud::Reply::json(200, {{"activities", {"Run", 3}}}),
         [](RemoteDataStore& s) {
             const auto r = QCoro::waitFor(s.getActivities());
             const auto* f = std::get_if<Failure<ActivitiesRemote>>(&r);
             return f ? f->errorDetails : QString();
         }},
        {"sign-in token without expiry", FakeCloud::authenticatePath,
         FakeCloud::Reply::json(200, {{"accessToken", "no.jwt"},
                                      {"refreshToken", "r"},
                                      {"account", {{"accountId", "1"}, {"firstName", "F"}, {"lastName", "L"}}},
                                      {"athletes", ordered_json::array()}}),
         [](RemoteDataStore& s) {
             const auto r = QCoro::waitFor(s.signIn(QStringLiteral("e@x.io"), QStringLiteral("p")));
             const auto* f = std::get_if<Failure<SignInRemote>>(&r);
             return f && !f->errorMsg ? f->errorDetails : QString();
         }},
    };
    // Each shape error must fail the call without an errorMsg and send exactly one crash report
    // from RemoteDataStore. The details must be the report's error, then a blank line, then its
    // stack trace.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteDataStoreHarness harness(clock);
        harness.signedIn();
        // Only the sign-in case is a POST; the other paths are read with GET.
        harness.cloud.script(c.path == FakeCloud::authenticatePath ? "POST" : "GET", c.path, {c.reply});
        const QString details = c.run(harness.build());
        ASSERT_FALSE(details.isEmpty());
        const auto reports = harness.crashReports();
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports[0].value("reason").toString(), QStringLiteral("RemoteDataStore"));
        const QString error = reports[0].value("error").toString();
        EXPECT_TRUE(details.startsWith(error + QStringLiteral("\n\n"))) << details.toStdString();
        EXPECT_EQ(details.mid(error.size() + 2), reports[0].value("stackTrace").toString());
    }
}

// ---- Answers that never end ----

// An API answer that never ends fails its call as a failed exchange does (online: the failure
// with DETAILS, nothing reported), at its 8 MiB cap before any time passed or, trickled, at its
// 2 min deadline. Its connection is closed and the next call is answered.
TEST(RemoteDataStoreAnswers, AnAnswerThatNeverEndsFailsTheCallAndTheNextIsAnswered)
{
    // Each endless framing applies only to the athletes path, and activities always answer
    // normally, so the follow-up call shows whether the store still works.
    for (const auto& c : LoopbackHttpServer::endlessCases) {
        SCOPED_TRACE(c.name);
        // A FakeClock lets keepAnswering reach the two-minute deadline without real waiting.
        FakeClock clock;
        RemoteDataStoreHarness h{clock};
        LoopbackHttpServer api([&c](const LoopbackHttpServer::Request& request) {
            LoopbackHttpServer::Response response{200, R"({"activities":["Run"]})"};
            if (request.path == FakeCloud::athletesPath)
                response.endless = c.framing;
            return std::optional(response);
        });
        ASSERT_TRUE(api.start());
        // Points the store's API base at the loopback server; this must happen before h.build().
        qputenv("TAVRICK_API_BASE_URL", api.url().toUtf8());
        h.signedIn();
        RemoteDataStore& store = h.build();

        std::optional<AthletesResult> athletes;
        // startTask runs the call without blocking and fills athletes when it ends, so
        // keepAnswering can advance the clock and serve the connection meanwhile.
        auto call = startTask(store.getAthletes(), athletes);
        const auto took = api.keepAnswering(clock, c, [&] { return athletes.has_value(); });

        ASSERT_TRUE(athletes.has_value());
        const auto* failure = std::get_if<Failure<AthletesRemote>>(&*athletes);
        ASSERT_TRUE(failure) << toString(*athletes).toStdString();
        EXPECT_TRUE(failure->errorDetails.startsWith(QStringLiteral("GET ") + api.url(FakeCloud::athletesPath)))
            << failure->errorDetails.toStdString();
        EXPECT_EQ(took, c.trickled ? RemoteDataStore::apiDeadline : 0ms);
        EXPECT_TRUE(h.crashReports().isEmpty());
        // The store must close the endless connection, not just stop reading from it.
        EXPECT_TRUE(waitUntil([&] { return api.openConnectionCount() == 0; })) << "its connection stays open";
        EXPECT_EQ(runTask(store.getActivities()), ActivitiesResult(Activities{{"Run"}}));
    }
}

} // namespace
