/*
 * Tests the interceptors that attach and renew the access token on RemoteDataStore's HTTP traffic,
 * driven through RemoteDataStoreHarness and FakeCloud. LogCapture redirects LogHub into an
 * in-memory list so that logged lines can be checked. The parameterized RefreshToken tests hold
 * three rejected activity requests until all have arrived. They then check that one renewal serves
 * all three, or that one refused renewal signs out exactly once. The AuthInterceptor tests call
 * the interceptor directly to check which URLs get the token and how the header is set.
 */
#include "features/main/data/remote/auth_interceptor.h"
#include "features/main/data/remote/remote_data_store.h"
#include "services/generic/logger.h"
#include "support/fake_cloud.h"
#include "support/remote_data_store_harness.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

using namespace RemoteResultCase;

namespace
{

// Keeps every log record while it lives.
class LogCapture
{
public:
    // Opens the root level to every record and installs a sink that appends under the mutex, so
    // the sink can run while messages() or all() reads; the previous level is kept for the
    // destructor.
    LogCapture()
    {
        previousLevel_ = LogHub::rootLevel();
        LogHub::setRootLevel(LogHub::levelAll);
        LogHub::setSink([this](const LogRecord& record) {
            std::lock_guard lock(mutex_);
            records_.append(record);
        });
    }
    // Removes the sink before restoring the level, so no record is appended once this capture is
    // being destroyed.
    ~LogCapture()
    {
        LogHub::setSink({});
        LogHub::setRootLevel(previousLevel_);
    }
    // Returns the messages of one named logger only, in the order they arrived.
    QStringList messages(const QString& logger) const
    {
        std::lock_guard lock(mutex_);
        QStringList result;
        for (const LogRecord& record : records_)
            if (record.loggerName == logger)
                result << record.message;
        return result;
    }
    QStringList all() const
    {
        std::lock_guard lock(mutex_);
        QStringList result;
        for (const LogRecord& record : records_)
            result << record.loggerName + QStringLiteral(": ") + record.message;
        return result;
    }

private:
    mutable std::mutex mutex_;
    QList<LogRecord> records_;
    int previousLevel_;
};

// Writes the awaited result through a pointer so runThreeConcurrent can poll for it; both store
// and into must outlive the task.
QCoro::Task<> collect(RemoteDataStore* store, std::optional<ActivitiesResult>* into)
{
    *into = co_await store->getActivities();
}

class RefreshToken : public testing::TestWithParam<int>
{
protected:
    // Three activity requests with the old token, all answered `status` only once all three are in.
    std::array<std::optional<ActivitiesResult>, 3> runThreeConcurrent(int status)
    {
        FakeCloud::Reply unauthorized = FakeCloud::Reply::json(status, {{"message", "expired"}});
        // holdUntil = 3 keeps each rejection back until three activity requests are in, so all
        // three carry the old token before any renewal can start.
        unauthorized.holdUntil = 3;
        h.cloud.script("GET", FakeCloud::activitiesPath, {unauthorized, unauthorized, unauthorized}, true);
        h.cloud.expireAccessTokens(status);
        RemoteDataStore& store = h.build();
        std::array<std::optional<ActivitiesResult>, 3> results;
        // The tasks stay in this vector until the function returns, so the three coroutines live
        // for the whole wait.
        std::vector<QCoro::Task<>> tasks;
        for (auto& result : results)
            tasks.push_back(collect(&store, &result));
        // If waitUntil gives up, the expectation fails and any slot still empty is returned as it
        // is.
        EXPECT_TRUE(waitUntil([&] { return results[0] && results[1] && results[2]; }));
        return results;
    }

    // Declared first, so logs captures from the harness's construction on and is destroyed after
    // it.
    LogCapture logs;
    SystemClock clock;
    RemoteDataStoreHarness h{clock};
};

TEST_P(RefreshToken, ConcurrentRejectionsRenewOnceAndReissueAllWithTheNewToken)
{
    const UserCredentials old = h.signedIn();
    const auto results = runThreeConcurrent(GetParam());

    for (const auto& result : results)
        EXPECT_TRUE(std::holds_alternative<Activities>(*result)) << toString(*result).toStdString();
    // Three rejections lead to a single reauthenticate call, and the new credentials are saved
    // once.
    EXPECT_EQ(h.cloud.count(FakeCloud::reauthenticatePath), 1);
    ASSERT_TRUE(h.credentials.value);
    EXPECT_NE(h.credentials.value->accessToken, old.accessToken);
    EXPECT_EQ(h.credentials.value->accessToken, h.cloud.currentAccessToken());
    EXPECT_EQ(h.credentials.saveCount, 1);

    // Six activity requests in all: the three held originals with the old token, then the three
    // reissues with the renewed one.
    const auto requests = h.cloud.requests(FakeCloud::activitiesPath);
    ASSERT_EQ(requests.size(), 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(requests[i].header("authorization"), "Bearer " + old.accessToken.toUtf8());
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(requests[i].header("authorization"), "Bearer " + h.cloud.currentAccessToken().toUtf8());
    // Two of the three rejected requests find the token already renewed by the first one, and they
    // log this instead of renewing again.
    EXPECT_EQ(logs.messages(QStringLiteral("RefreshTokenInterceptor"))
                  .count(QStringLiteral("The access token has been refreshed in the meantime.")),
              2);
    EXPECT_EQ(h.signOut.calls, 0);
    EXPECT_TRUE(h.messengerHost.requests.empty());
}

TEST_P(RefreshToken, RefusedRenewalSignsOutOnceAndEveryRequestFails)
{
    h.signedIn();
    h.cloud.script("POST", FakeCloud::reauthenticatePath, {FakeCloud::Reply::json(401, {{"userMessage", "gone"}})});
    const auto results = runThreeConcurrent(GetParam());

    for (const auto& result : results) {
        const auto* failure = std::get_if<Failure<ActivitiesRemote>>(&*result);
        ASSERT_TRUE(failure) << toString(*result).toStdString();
        // Each failure's details carry the rejection status on a line of its own, for example a
        // 403 line in the 403 run.
        EXPECT_TRUE(failure->errorDetails.contains(QStringLiteral("\n") + QString::number(GetParam()) + "\n"));
    }
    EXPECT_EQ(h.cloud.count(FakeCloud::reauthenticatePath), 1);
    EXPECT_EQ(h.signOut.calls, 1);
    // Signing out also shows one info snack bar and replaces the navigation stack with the log-in
    // screen.
    ASSERT_EQ(h.messengerHost.requests.size(), 1u);
    EXPECT_EQ(h.messengerHost.requests[0].message,
              QStringLiteral("You have been automatically signed out. Please sign in again."));
    EXPECT_EQ(h.messengerHost.requests[0].kind, SnackBarRequest::Kind::info);
    EXPECT_EQ(h.navigatorHost.log, QStringList{QStringLiteral("replaceAll:LogIn")});
    // A refused renewal must leave the three originals as the only activity requests.
    EXPECT_EQ(h.cloud.count(FakeCloud::activitiesPath), 3) << "nothing re-issued after a failed renewal";
    EXPECT_TRUE(logs.messages(QStringLiteral("RefreshTokenInterceptor"))
                    .contains(QStringLiteral("Auto Logout refreshToken: *****")));
}

// Each RefreshToken test runs for both 401 and 403, named Status401 and Status403.
INSTANTIATE_TEST_SUITE_P(Status, RefreshToken, testing::Values(401, 403),
                         [](const auto& info) { return "Status" + std::to_string(info.param); });

class RefreshTokenOnce : public testing::Test
{
protected:
    SystemClock clock;
    RemoteDataStoreHarness h{clock};
};

TEST_F(RefreshTokenOnce, ReissueRejectedAgainFailsWithoutSecondRenewal)
{
    h.signedIn();
    // The details must show this scripted body, with one renewal and two activity requests in all,
    // so a reissue that is rejected again fails instead of starting a second renewal.
    h.cloud.script("GET", FakeCloud::activitiesPath, {FakeCloud::Reply::json(401, {{"again", true}})});
    const auto result = QCoro::waitFor(h.build().getActivities());

    const auto* failure = std::get_if<Failure<ActivitiesRemote>>(&result);
    ASSERT_TRUE(failure) << toString(result).toStdString();
    EXPECT_TRUE(failure->errorDetails.contains(QStringLiteral("\n401\n\n{again: true}")));
    EXPECT_EQ(h.cloud.count(FakeCloud::reauthenticatePath), 1);
    EXPECT_EQ(h.cloud.count(FakeCloud::activitiesPath), 2);
    EXPECT_EQ(h.signOut.calls, 0);
}

TEST_F(RefreshTokenOnce, PassesOnWhatIsNotItsToHandle)
{
    const struct {
        const char* name;
        bool signedIn;
        // Each case returns whether its call failed in the expected way; the loop then checks that
        // no renewal, sign-out, snack bar or navigation happened.
        std::function<bool(RemoteDataStore&, RemoteDataStoreHarness&)> failsAsExpected;
    } cases[] = {
        {"401 to the authentication path", true,
         [](RemoteDataStore& s, RemoteDataStoreHarness& harness) {
             harness.cloud.script("POST", FakeCloud::authenticatePath,
                                  {FakeCloud::Reply::json(401, {{"userMessage", "Wrong"}})});
             // A 401 on the authentication path is a wrong password, not an expired token, so its
             // userMessage reaches errorMsg and no renewal is tried.
             const auto r = QCoro::waitFor(s.signIn(QStringLiteral("e@x.io"), QStringLiteral("bad")));
             const auto* f = std::get_if<Failure<SignInRemote>>(&r);
             return f && f->errorMsg == QStringLiteral("Wrong");
         }},
        {"401 without stored credentials", false,
         [](RemoteDataStore& s, RemoteDataStoreHarness&) {
             // With no credentials stored there is no refresh token to renew with, so the 401
             // stays a plain failure.
             const auto r = QCoro::waitFor(s.getActivities());
             return std::holds_alternative<Failure<ActivitiesRemote>>(r);
         }},
        {"403 from the storage host", true,
         [](RemoteDataStore& s, RemoteDataStoreHarness& harness) {
             // A 403 from the storage host, which is not the API, must not start a renewal either.
             harness.cloud.script("PUT", FakeCloud::storagePrefix + QLatin1Char('*'),
                                  {FakeCloud::Reply::json(403, {{"m", 1}})});
             const QString path = harness.dir.filePath(QStringLiteral("r.asi"));
             QFile file(path);
             // A temporary file that cannot be written makes the case fail.
             if (!file.open(QIODevice::WriteOnly))
                 return false;
             file.write("data");
             file.close();
             const auto r =
                 QCoro::waitFor(s.upload(QStringLiteral("Run"), path, QStringLiteral("a"), QStringLiteral("s")));
             return std::holds_alternative<Failure<StoreRemote>>(r);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case keeps request counts and sign-out calls from carrying over
        // between cases.
        RemoteDataStoreHarness harness(clock);
        if (c.signedIn)
            harness.signedIn();
        EXPECT_TRUE(c.failsAsExpected(harness.build(), harness));
        EXPECT_EQ(harness.cloud.count(FakeCloud::reauthenticatePath), 0);
        EXPECT_EQ(harness.signOut.calls, 0);
        EXPECT_TRUE(harness.messengerHost.requests.empty());
        EXPECT_TRUE(harness.navigatorHost.log.isEmpty());
    }
}

TEST_F(RefreshTokenOnce, FailingSignOutIsReportedAndTheRequestStillFails)
{
    h.signedIn();
    // The sign-out itself fails; this must become one crash report with the interceptor's name as
    // reason, while the request still returns a failure.
    h.signOut.fail = true;
    h.cloud.expireAccessTokens();
    h.cloud.script("POST", FakeCloud::reauthenticatePath, {FakeCloud::Reply::json(401, {{"m", 1}})});
    const auto result = QCoro::waitFor(h.build().getActivities());

    EXPECT_TRUE(std::holds_alternative<Failure<ActivitiesRemote>>(result)) << toString(result).toStdString();
    const auto reports = h.crashReports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].value("reason").toString(), QStringLiteral("RefreshTokenInterceptor"));
    EXPECT_TRUE(reports[0].value("error").toString().contains(QStringLiteral("sign-out failed")));
}

TEST(AuthInterceptor, SendsTheTokenOnlyToTheApiHostOutsideAuthentication)
{
    MemoryCredentialsStore credentials;
    AuthInterceptor auth(credentials, QUrl(QStringLiteral("https://api.example.com")),
                         QStringLiteral("store.example.net"));
    // The token goes only over https to the API host on its default port, with the host matched
    // case-insensitively, and never to the two authentication paths, the storage host, a longer
    // host name that begins with the API host, plain http, port 8443 or another host.
    const struct {
        const char* url;
        bool token;
    } cases[] = {
        {"https://api.example.com/api/sessions/activities", true},
        {"https://API.example.com:443/api/video/getAthletesWithTags", true},
        {"https://api.example.com/api/2/authentication/authenticate", false},
        {"https://api.example.com/api/2/authentication/reauthenticate", false},
        {"https://store.example.net/bucket/file?sig=1", false},
        {"https://api.example.com.evil.io/api/sessions/activities", false},
        {"http://api.example.com/api/sessions/activities", false},
        {"https://api.example.com:8443/api/sessions/activities", false},
        {"https://other.example.com/api/sessions/activities", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(auth.sendsTokenTo(QUrl(QString::fromLatin1(c.url))), c.token);
    }
}

TEST(AuthInterceptor, ReplacesAnEarlierHeaderWithTheStoredTokenAndAddsNoneWhenSignedOut)
{
    MemoryCredentialsStore credentials;
    AuthInterceptor auth(credentials, QUrl(QStringLiteral("https://api.example.com")), QStringLiteral("s.example.net"));
    RequestOptions request;
    request.url = QUrl(QStringLiteral("https://api.example.com/api/sessions/activities"));
    request.headers.set("authorization", "Bearer stale");

    auto step = QCoro::waitFor(auth.onRequest(request));
    // With no credentials stored, the request passes unchanged and keeps its stale header.
    EXPECT_EQ(std::get<RequestOptions>(step).headers.value("Authorization"), "Bearer stale") << "nobody signed in";

    // Once a token is stored, it replaces the lowercase 'authorization' entry instead of being
    // added beside it, so exactly one header field remains.
    credentials.value = UserCredentials{"fresh", "r", "e", {}};
    step = QCoro::waitFor(auth.onRequest(request));
    const HttpHeaders& headers = std::get<RequestOptions>(step).headers;
    EXPECT_EQ(headers.value("Authorization"), "Bearer fresh");
    EXPECT_EQ(headers.fields().size(), 1);
}

} // namespace
