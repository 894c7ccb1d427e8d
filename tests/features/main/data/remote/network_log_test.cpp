/*
 * Runs a RemoteDataStore against FakeCloud with the real LogService writing its log file, then
 * reads that file back to check what the network client wrote. start must run before h.build(),
 * because a client built while file logging is off stays silent even after setTrackLogsInFile is
 * switched on. The first test drives a sign-in and then a refused renewal, and it requires every
 * password and token to appear only as asterisks.
 */
#include "features/main/data/remote/remote_data_store.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/log_service.h"
#include "support/fake_cloud.h"
#include "support/remote_data_store_harness.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace RemoteResultCase;

namespace
{

// The real log service writing "dev-logs.log", with file logging switched as asked.
class NetworkLog : public testing::Test
{
protected:
    // Initializes file storage first, because the log file lives in it, and saves the setting into
    // app info before LogService is built, then also sets it on the service once init has run.
    void start(bool trackLogsInFile)
    {
        files.init();
        h.appInfo.saveTrackLogsInFile(trackLogsInFile);
        logService = std::make_unique<LogService>(h.crash, files, h.appInfo, clock);
        logService->init();
        logService->setTrackLogsInFile(trackLogsInFile);
    }
    QString logFile() const
    {
        QFile file(files.appSupportFile(LogService::logFileName));
        // An absent or unopenable log file reads as empty, so each contains check then fails
        // instead of the test stopping.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void TearDown() override { logService.reset(); }

    SystemClock clock;
    // h takes the clock at construction, and members are built in declaration order, so clock must
    // stay declared above it.
    RemoteDataStoreHarness h{clock};
    FileStorageService files;
    std::unique_ptr<LogService> logService;
};

TEST_F(NetworkLog, ExchangesAreLoggedWithSecretsMaskedEverywhere)
{
    start(true);
    h.cloud.account().password = QStringLiteral("pw-canary-1");
    RemoteDataStore& store = h.build();
    const auto signedIn = QCoro::waitFor(store.signIn(h.cloud.account().email, QStringLiteral("pw-canary-1")));
    ASSERT_TRUE((std::holds_alternative<SignedIn<SignInRemote>>(signedIn)));
    const auto& credentials = std::get<SignedIn<SignInRemote>>(signedIn).userCredentials;
    h.credentials.value = credentials;
    // A renewal that fails: the sign-out line, a logged error, and the request's Authorization header.
    h.cloud.expireAccessTokens();
    // The refused renewal's body carries a refresh token, so masking must also cover a token that
    // the server sends in an error answer, not only the stored ones.
    h.cloud.script("POST", FakeCloud::reauthenticatePath, {FakeCloud::Reply::json(401, {{"refreshToken", "rt-echo"}})});
    QCoro::waitFor(store.getActivities());

    const QString log = logFile();
    const QString base = h.cloud.apiBaseUrl();
    EXPECT_TRUE(log.contains(QStringLiteral("Network: REQUEST: POST ") + base + FakeCloud::authenticatePath + "\n"));
    EXPECT_TRUE(log.contains(QStringLiteral(R"(DATA: {"email":"coach@example.com","password":"*****"})")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("Network: RESPONSE: POST ") + base + FakeCloud::authenticatePath + " 200\n"));
    EXPECT_TRUE(log.contains(QStringLiteral(R"(DATA: {"accessToken":"*****","refreshToken":"*****","account":)")));
    EXPECT_TRUE(log.contains(QStringLiteral(R"(HEADERS: {"Authorization":"*****"})")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("Network: ERROR: GET ") + base + FakeCloud::activitiesPath + " 401\nHEADERS: {"));
    EXPECT_TRUE(log.contains(QStringLiteral("RefreshTokenInterceptor: Auto Logout refreshToken: *****")));
    // Each secret, including the one echoed in the refused renewal's body, must be absent from the
    // whole file.
    for (const QString& secret :
         {QStringLiteral("pw-canary-1"), credentials.accessToken, credentials.refreshToken, QStringLiteral("rt-echo")})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

TEST_F(NetworkLog, NothingIsLoggedWhenFileLoggingWasOffAtConstruction)
{
    start(false);
    RemoteDataStore& store = h.build();
    logService->setTrackLogsInFile(true); // too late for this client
    QCoro::waitFor(store.signIn(h.cloud.account().email, h.cloud.account().password));
    EXPECT_FALSE(logFile().contains(QStringLiteral("Network:")));
}

} // namespace
