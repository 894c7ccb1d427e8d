/*
 * Tests FireService set-up and installation ids using a fake clock, temporary data directories and
 * a loopback HTTP server. Init validates the options first. The id is then either generated
 * locally or, when an installations URL is set, registered once by POST, with the server's id kept
 * in an installation-id file under the data path. A registration that is refused, too long or
 * never ends makes the id call throw, writes no file and leaves the next call free to register
 * again.
 */
#include "services/custom/firebase/fire_service.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{

// A complete set of options whose last field is empty; tests that use them unchanged get an id
// with no server, and registeringService fills that field to switch registration on.
FireOptions validOptions()
{
    return FireOptions{
        "tavrick-sync", "key-123", "1:42:desktop:abc", "https://documents.example/v1", "https://config.example/v1", ""};
}

// Twenty-two characters: the first is one of c to f and the rest are letters, digits, '_' or '-'.
// For example "eServerAssigned_123456" is 15 + 1 + 6 = 22 characters and starts with 'e'.
bool looksLikeInstallationId(const QString& id)
{
    return QRegularExpression(QStringLiteral("^[cdef][A-Za-z0-9_-]{21}$")).match(id).hasMatch();
}

// An initialised service that registers with `server` and keeps its id in `data`.
std::unique_ptr<FireService> registeringService(Clock& clock, const LoopbackHttpServer& server,
                                                const QTemporaryDir& data)
{
    FireOptions options = validOptions();
    options.installationsUrl = server.url();
    auto service = std::make_unique<FireService>(clock, options, data.path());
    runTask(service->init());
    return service;
}

TEST(FireService, InitRejectsIncompleteOptions)
{
    FakeClock clock;
    struct Case {
        const char* name;
        std::function<void(FireOptions&)> change;
    };
    const QList<Case> cases = {
        {"empty project id", [](FireOptions& o) { o.projectId.clear(); }},
        {"blank API key", [](FireOptions& o) { o.apiKey = "  "; }},
        {"empty app id", [](FireOptions& o) { o.appId.clear(); }},
        {"document store not a URL", [](FireOptions& o) { o.documentStoreBaseUrl = "documents"; }},
        {"remote config on ftp", [](FireOptions& o) { o.remoteConfigUrl = "ftp://config.example"; }},
        {"installations without host", [](FireOptions& o) { o.installationsUrl = "https://"; }},
    };
    // Each case breaks exactly one field of otherwise valid options, so the invalid_argument comes
    // from that field alone; options() throws logic_error while init has not succeeded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FireOptions options = validOptions();
        c.change(options);
        FireService service(clock, options);
        EXPECT_THROW(runTask(service.init()), std::invalid_argument);
        EXPECT_THROW(service.options(), std::logic_error);
    }
    FireService service(clock, validOptions());
    runTask(service.init());
    EXPECT_EQ(service.options(), validOptions());
}

TEST(FireService, OptionsTextLeavesTheApiKeyOut)
{
    EXPECT_FALSE(validOptions().toString().contains(QStringLiteral("key-123")));
}

TEST(FireService, GeneratedInstallationIdIsKeptAcrossRestarts)
{
    FakeClock clock;
    QTemporaryDir data;
    QString first;
    {
        FireService service(clock, validOptions(), data.path());
        runTask(service.init());
        first = runTask(service.installationId());
        EXPECT_TRUE(looksLikeInstallationId(first)) << first.toStdString();
        EXPECT_EQ(runTask(service.installationId()), first);
    }
    FireService restarted(clock, validOptions(), data.path());
    runTask(restarted.init());
    EXPECT_EQ(runTask(restarted.installationId()), first);

    // Once read, the id is held in memory: handing it out does not lose it.
    ASSERT_TRUE(QDir(data.path()).removeRecursively());
    EXPECT_EQ(runTask(restarted.installationId()), first);
    EXPECT_EQ(runTask(restarted.installationId()), first);

    // A separate data directory has no stored id, so a new, different one is made.
    QTemporaryDir otherData;
    FireService elsewhere(clock, validOptions(), otherData.path());
    runTask(elsewhere.init());
    EXPECT_NE(runTask(elsewhere.installationId()), first);
}

TEST(FireService, ACorruptStoredIdIsReplaced)
{
    FakeClock clock;
    QTemporaryDir data;
    // "not an id" fails the id pattern, so a fresh, well-formed id is handed out in its place.
    QFile file(data.filePath("installation-id"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an id");
    file.close();
    FireService service(clock, validOptions(), data.path());
    runTask(service.init());
    EXPECT_TRUE(looksLikeInstallationId(runTask(service.installationId())));
}

TEST(FireService, RegistersWithTheInstallationsServiceOnce)
{
    FakeClock clock;
    const QString serverId = QStringLiteral("eServerAssigned_123456");
    // Every request gets the same registration answer, whose server-assigned fid lets the test
    // tell the server's id from a locally generated one.
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
        const nlohmann::json body = {{"name", "projects/tavrick-sync/installations/x"},
                                     {"fid", serverId.toStdString()},
                                     {"refreshToken", "r"},
                                     {"authToken", {{"token", "t"}, {"expiresIn", "604800s"}}}};
        return std::optional<LoopbackHttpServer::Response>({200, QByteArray::fromStdString(body.dump())});
    });
    ASSERT_TRUE(server.start());
    QTemporaryDir data;
    FireOptions options = validOptions();
    // The /v1 prefix stays in front of projects/<project id>/installations in the request path
    // checked below.
    options.installationsUrl = server.url(QStringLiteral("/v1"));
    {
        FireService service(clock, options, data.path());
        runTask(service.init());
        EXPECT_EQ(runTask(service.installationId()), serverId);
    }
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QStringLiteral("/v1/projects/tavrick-sync/installations"));
    EXPECT_EQ(request.headers.value("x-goog-api-key"), QByteArray("key-123"));
    const auto body = nlohmann::json::parse(request.body.toStdString());
    EXPECT_EQ(body["appId"], "1:42:desktop:abc");
    EXPECT_EQ(body["authVersion"], "FIS_v2");
    // The fid sent is a locally generated candidate, while the id handed out is the one the server
    // returned.
    EXPECT_TRUE(looksLikeInstallationId(QString::fromStdString(body["fid"].get<std::string>())));

    FireService restarted(clock, options, data.path());
    runTask(restarted.init());
    EXPECT_EQ(runTask(restarted.installationId()), serverId);
    // The restarted service reads the server's id from its file, so the request count stays at
    // one.
    EXPECT_EQ(server.requests().size(), 1) << "the stored id is not registered again";
}

TEST(FireService, AFailedRegistrationFailsAndStoresNothing)
{
    FakeClock clock;
    LoopbackHttpServer server(LoopbackHttpServer::always(403, R"({"error":{"code":403}})"));
    ASSERT_TRUE(server.start());
    QTemporaryDir data;
    const auto service = registeringService(clock, server, data);
    // A 403 answer makes the id call throw runtime_error, and no id file is written.
    EXPECT_THROW(runTask(service->installationId()), std::runtime_error);
    EXPECT_FALSE(QFile::exists(data.filePath("installation-id")));
}

// The failure an installation id ends with; empty when it came.
QCoro::Task<> askInstallationId(FireService& service, std::optional<QString>& failure)
{
    // The optional stays unset while the call is pending, becomes an empty string on success and
    // holds the error text on runtime_error, so the test can poll it while the fake clock moves.
    try {
        co_await service.installationId();
        failure = QString();
    } catch (const std::runtime_error& error) {
        failure = QString::fromUtf8(error.what());
    }
}

// A registration whose answer never ends fails the installation id and stores nothing: at its
// 64 KiB cap before any time passed or, trickled, at its 2 min deadline. Its connection is closed
// and the next call registers.
TEST(FireService, ARegistrationWhoseAnswerNeverEndsFailsAndTheNextRegisters)
{
    for (const auto& c : LoopbackHttpServer::endlessCases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        LoopbackHttpServer server(LoopbackHttpServer::endless(c.framing));
        ASSERT_TRUE(server.start());
        QTemporaryDir data;
        const auto service = registeringService(clock, server, data);
        std::optional<QString> failure;
        auto asking = askInstallationId(*service, failure);
        // The task is kept alive in asking; keepAnswering feeds the endless answer and advances
        // the fake clock until failure is set, then returns how much fake time passed.
        const auto took = server.keepAnswering(clock, c, [&] { return failure.has_value(); });

        ASSERT_TRUE(failure.has_value());
        // Without trickling, the answer passes 65536 bytes before any time is spent; trickled, the
        // 120000 ms deadline, registrationDeadline, ends it first.
        EXPECT_TRUE(failure->endsWith(c.trickled ? QStringLiteral("No whole answer within 120000 ms")
                                                 : QStringLiteral("The answer is longer than 65536 bytes")))
            << failure->toStdString();
        EXPECT_EQ(took, c.trickled ? FireService::registrationDeadline : 0ms);
        EXPECT_FALSE(QFile::exists(data.filePath("installation-id")));
        EXPECT_TRUE(waitUntil([&] { return server.openConnectionCount() == 0; })) << "its connection stays open";

        // The earlier failure was not kept, so this call registers again and returns the server's
        // id.
        server.setHandler(LoopbackHttpServer::always(200, R"({"fid":"eServerAssigned_123456"})"));
        EXPECT_EQ(runTask(service->installationId()), QStringLiteral("eServerAssigned_123456"));
    }
}

} // namespace
