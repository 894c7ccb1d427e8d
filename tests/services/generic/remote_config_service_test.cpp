/*
 * Tests a RemoteConfigService whose RemoteConfigClient fetches through a FireService from a
 * loopback HTTP server, using a fake clock and a cache file in a temporary directory. Each call to
 * start() acts like an app restart: it builds a new client and service over the same cache file,
 * clock and FireService, then runs init. After that, fetchLatest asks the server and getLatest
 * reports the active values. The tests cover the defaults, the parsing of published text values,
 * the shape of the request, failed fetches that log one warning, the hourly fetch limit across
 * restarts, NO_CHANGE answers and answers that never end.
 */
#include "services/custom/firebase/fire_service.h"
#include "services/generic/remote_config_client.h"
#include "services/generic/remote_config_service.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

// Lets gtest print a RemoteConfig in failure messages through its readable toString form instead
// of as raw bytes.
void PrintTo(const RemoteConfig& config, std::ostream* os)
{
    *os << config.toString().toStdString();
}

namespace
{

using namespace std::chrono_literals;

// Builds a fetch answer body from the entries and a state that defaults to "UPDATE". For example,
// answer({{"macosVersionCode", "2231"}}) dumps
// {"entries":{"macosVersionCode":"2231"},"state":"UPDATE"}.
QByteArray answer(const nlohmann::json& entries, const char* state = "UPDATE")
{
    return QByteArray::fromStdString(nlohmann::json{{"entries", entries}, {"state", state}}.dump());
}

struct RemoteConfigServiceTest : ::testing::Test {
    // The server must start before FireService is built, because server.url("/v1") is read here.
    // Every service made by start() shares this one FireService and its installation id.
    RemoteConfigServiceTest()
    {
        EXPECT_TRUE(server.start());
        // Only the fifth field points at the loopback server. SendsTheFetchRequestOfTheProject
        // checks that the first field ends up in the path, the second in the key query and the
        // third as appId.
        FireOptions options{"tavrick-sync", "key-1", "1:9:desktop:x", "https://d.example/v1", server.url("/v1"), ""};
        fire = std::make_unique<FireService>(clock, options, data.path());
        runTask(fire->init());
    }
    // A service as after a (re)start of the app.
    std::unique_ptr<RemoteConfigService> start()
    {
        // The client is given the cache path under the temporary directory. Loop cases delete this
        // file to start over as a fresh install.
        auto service = std::make_unique<RemoteConfigService>(
            std::make_unique<RemoteConfigClient>(*fire, clock, data.filePath("remote-config.json")));
        // init must run once before fetching. A second call throws std::logic_error, as
        // ASecondInitFails shows.
        runTask(service->init());
        return service;
    }

    // Declaration order sets destruction order: fire is destroyed first, before the server, clock
    // and directory that it uses.
    QTemporaryDir data;
    FakeClock clock;
    LoopbackHttpServer server;
    std::unique_ptr<FireService> fire;
};

TEST_F(RemoteConfigServiceTest, DefaultsUntilAFetchIsActivated)
{
    auto service = start();
    // Until a fetch is activated, each version code reads 2214 and the flag reads false. init
    // alone sends no request.
    EXPECT_EQ(service->getLatest(), (RemoteConfig{2214, 2214, 2214, 2214, false}));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RemoteConfigServiceTest, ASecondInitFails)
{
    auto service = start();
    EXPECT_THROW(runTask(service->init()), std::logic_error);
}

TEST_F(RemoteConfigServiceTest, ReadsPublishedValuesWithTheirFallbacks)
{
    struct Case {
        const char* name;
        nlohmann::json entries;
        RemoteConfig expected;
    };
    // Published values arrive as text. A value reads as a decimal integer, with blanks and a sign
    // allowed, and anything else reads as 0. A missing key keeps its default of 2214. The flag is
    // true for "true" or "1". The key macosStoreVersionCode is ignored, and macosVersionCode is
    // the one read.
    const QList<Case> cases = {
        {"all published",
         {{"androidStoreVersionCode", "2240"},
          {"iosStoreVersionCode", "2241"},
          {"macosVersionCode", "2242"},
          {"windowsVersionCode", "2243"},
          {"isUpdateMandatory", "true"}},
         {2240, 2241, 2242, 2243, true}},
        {"some published, the rest default", {{"macosVersionCode", "2250"}}, {2214, 2214, 2250, 2214, false}},
        {"numbers that are not decimal integers read as 0",
         {{"macosVersionCode", "2.3"},
          {"windowsVersionCode", "soon"},
          {"androidStoreVersionCode", "0x10"},
          {"iosStoreVersionCode", ""}},
         {0, 0, 0, 0, false}},
        {"surrounding blanks and signs are fine",
         {{"macosVersionCode", " 2260 "}, {"windowsVersionCode", "-1"}},
         {2214, 2214, 2260, -1, false}},
        {"flag spellings", {{"isUpdateMandatory", "1"}}, {2214, 2214, 2214, 2214, true}},
        {"flag not true", {{"isUpdateMandatory", "nope"}}, {2214, 2214, 2214, 2214, false}},
        {"old key name is not read", {{"macosStoreVersionCode", "2299"}}, {2214, 2214, 2214, 2214, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock never moves inside this loop, so without this removal the hourly limit would
        // serve later cases from the previous case's cache.
        QFile::remove(data.filePath("remote-config.json"));
        server.setHandler(LoopbackHttpServer::always(200, answer(c.entries)));
        auto service = start();
        runTask(service->fetchLatest());
        EXPECT_EQ(service->getLatest(), c.expected);
    }
}

TEST_F(RemoteConfigServiceTest, SendsTheFetchRequestOfTheProject)
{
    server.setHandler(LoopbackHttpServer::always(200, answer(nlohmann::json::object())));
    auto service = start();
    runTask(service->fetchLatest());
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.method, QByteArray("POST"));
    // The project id and the key from the options must appear in the path of the POST request.
    EXPECT_EQ(request.path, QStringLiteral("/v1/projects/tavrick-sync/namespaces/firebase:fetch?key=key-1"));
    const auto body = nlohmann::json::parse(request.body.toStdString());
    // appInstanceId in the body must be the installation id that FireService reports.
    EXPECT_EQ(QString::fromStdString(body["appInstanceId"]), runTask(fire->installationId()));
    EXPECT_EQ(body["appId"], "1:9:desktop:x");
}

TEST_F(RemoteConfigServiceTest, AFailedFetchLogsOneWarningAndKeepsTheValues)
{
    struct Case {
        const char* name;
        LoopbackHttpServer::Handler handler;
        bool serverDown;
    };
    // Every case must end as an ordinary failed fetch. The deeply nested case checks that a
    // 100,000-level array is refused and does not exhaust the parser.
    const QList<Case> cases = {
        {"server down", {}, true},
        {"server error", LoopbackHttpServer::always(500, "{}"), false},
        {"not JSON", LoopbackHttpServer::always(200, "<html>"), false},
        {"state that is not a text", LoopbackHttpServer::always(200, R"({"state":5,"entries":{}})"), false},
        {"nested 100,000 deep",
         LoopbackHttpServer::always(200, R"({"entries":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(data.filePath("remote-config.json"));
        auto service = start();
        // The server is stopped only after start(), which is fine because init sends no request.
        if (c.serverDown)
            server.stop();
        else
            server.setHandler(c.handler);
        LogCapture logs;
        runTask(service->fetchLatest());
        EXPECT_EQ(service->getLatest(), (RemoteConfig{2214, 2214, 2214, 2214, false}));
        // Exactly one warning per failure, taken only from the RemoteConfigService category.
        const QStringList lines = logs.lines(QStringLiteral("RemoteConfigService"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("RemoteConfigService WARNING Remote configuration fetch "
                                                       "failed")))
            << lines[0].toStdString();
        // Restarts the server so that the next case and the fixture find it running.
        if (c.serverDown) {
            ASSERT_TRUE(server.start());
        }
    }
}

TEST_F(RemoteConfigServiceTest, FetchesAtMostOncePerHourAlsoAcrossRestarts)
{
    server.setHandler(LoopbackHttpServer::always(200, answer({{"macosVersionCode", "2231"}})));
    auto service = start();
    runTask(service->fetchLatest());
    EXPECT_EQ(server.requests().size(), 1);

    server.setHandler(LoopbackHttpServer::always(200, answer({{"macosVersionCode", "2232"}})));
    // Advancing 59 minutes stays inside the hour, so the second answer (2232) must not be fetched
    // yet.
    clock.advance(59min);
    runTask(service->fetchLatest());
    EXPECT_EQ(server.requests().size(), 1) << "inside the hour: from the cache";
    EXPECT_EQ(service->getLatest().macosStoreVersionCode, 2231);

    // start() builds the new service before the assignment destroys the old one. The cached values
    // and the last-fetch time come only from the file.
    service = start(); // restart
    EXPECT_EQ(service->getLatest().macosStoreVersionCode, 2231) << "active values survive the restart";
    runTask(service->fetchLatest());
    EXPECT_EQ(server.requests().size(), 1) << "the interval survives the restart";

    // 59 + 1 = 60 minutes since the first fetch, so the limit has passed and the server is asked
    // again.
    clock.advance(1min);
    runTask(service->fetchLatest());
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(service->getLatest().macosStoreVersionCode, 2232);
}

TEST_F(RemoteConfigServiceTest, NoChangeKeepsTheActiveValues)
{
    server.setHandler(LoopbackHttpServer::always(200, answer({{"macosVersionCode", "2231"}})));
    auto service = start();
    runTask(service->fetchLatest());
    // A NO_CHANGE answer has no entries. Two hours pass the limit, so the request is made, yet
    // 2231 stays active.
    server.setHandler(LoopbackHttpServer::always(200, R"({"state":"NO_CHANGE"})"));
    clock.advance(2h);
    runTask(service->fetchLatest());
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(service->getLatest().macosStoreVersionCode, 2231);
}

TEST(RemoteConfig, TextFormEqualityAndHash)
{
    const RemoteConfig config{1, 2, 3, 4, true};
    // The text form uses the field name macosStoreVersionCode even though the published key is
    // macosVersionCode.
    EXPECT_EQ(config.toString(), QStringLiteral("RemoteConfig(androidStoreVersionCode: 1, iosStoreVersionCode: 2, "
                                                "macosStoreVersionCode: 3, windowsStoreVersionCode: 4, "
                                                "isUpdateMandatory: true)"));
    EXPECT_NE(config, (RemoteConfig{1, 2, 3, 4, false}));
    EXPECT_EQ(qHash(config), qHash(RemoteConfig{1, 2, 3, 4, true}));
}

// A fetch whose answer never ends fails as a failed fetch does (one warning, the values kept): at
// its 1 MiB cap before any time passed or, trickled, at the 60 s fetch time-out. Its connection
// is closed and the next fetch is read.
TEST_F(RemoteConfigServiceTest, AFetchWhoseAnswerNeverEndsFailsAndTheNextIsRead)
{
    for (const auto& c : LoopbackHttpServer::endlessCases) {
        SCOPED_TRACE(c.name);
        QFile::remove(data.filePath("remote-config.json"));
        auto service = start();
        server.setHandler(LoopbackHttpServer::endless(c.framing));
        LogCapture logs;
        bool done = false;
        // done turns true when the fetch task finishes. keepAnswering feeds the endless answer and
        // advances the fake clock until then, and returns the simulated time that passed.
        auto fetching = startTask(service->fetchLatest(), done);
        const auto took = server.keepAnswering(clock, c, [&] { return done; });

        ASSERT_TRUE(done);
        // A trickled answer ends at the 60 s time-out. Any other answer hits the 1048576-byte cap
        // with no time passing.
        EXPECT_EQ(took, c.trickled ? 60s : 0ms);
        EXPECT_EQ(service->getLatest(), (RemoteConfig{2214, 2214, 2214, 2214, false}));
        const QStringList lines = logs.lines(QStringLiteral("RemoteConfigService"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].endsWith(c.trickled ? QStringLiteral("No whole answer within 60000 ms")
                                                 : QStringLiteral("The answer is longer than 1048576 bytes")))
            << lines[0].toStdString();
        // Waits for the server to see the aborted connection close.
        EXPECT_TRUE(waitUntil([&] { return server.openConnectionCount() == 0; })) << "its connection stays open";

        // The clock has moved at most 60 s since start(), so this fetch goes out at once. A failed
        // fetch does not start the hourly limit.
        server.setHandler(LoopbackHttpServer::always(200, answer({{"macosVersionCode", "2231"}})));
        runTask(service->fetchLatest());
        EXPECT_EQ(service->getLatest().macosStoreVersionCode, 2231);
    }
}

} // namespace
