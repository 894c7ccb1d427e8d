/*
 * Tests the appcast parser and AutoUpdateService against a loopback HTTP server, a fake clock, a
 * recording URL opener and a fake prompt. The Appcast tests check parsing, which releases count as
 * newer than build 2230, and which feed URLs are allowed. The service tests build each service
 * from the fixture's shared fakes and run init() first. They then drive manual checks, the hourly
 * schedule through FakeClock, held or endless responses and a server that stops. Each test checks
 * what the prompt showed, what was opened and how many requests reached the server.
 */
#include "services/generic/appcast.h"
#include "services/generic/auto_update_service.h"
#include "services/generic/update_prompt.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

// Defined at global scope beside AppcastItem so gtest finds it when printing items in a failed
// EXPECT_EQ.
void PrintTo(const AppcastItem& item, std::ostream* os)
{
    *os << item.toString().toStdString();
}

namespace
{

using namespace std::chrono_literals;

// Wraps the given item elements in an RSS document that declares the namespace the version tags
// use.
QByteArray feed(const QByteArray& items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Tavrick Sync</title>" +
           items + "</channel></rss>";
}

// Builds one item from a build number. For example, 2231 gives title "Version 2231", version 2231
// and short version "2.2.31" from the last two digits, plus the given page link and an enclosure
// named after the number.
QByteArray item(int build, const QByteArray& link = "https://www.tavrick.com/download")
{
    const QByteArray number = QByteArray::number(build);
    return "<item><title>Version " + number + "</title><sparkle:version>" + number +
           "</sparkle:version><sparkle:shortVersionString>2.2." + number.right(2) +
           "</sparkle:shortVersionString><link>" + link + "</link><enclosure url=\"https://www.tavrick.com/" + number +
           ".dmg\" sparkle:os=\"macos\" type=\"application/octet-stream\"/></item>";
}

TEST(Appcast, ParsesItemsWithTheirFallbacks)
{
    // The second item has no link and carries its numbers as enclosure attributes, so its page
    // falls back to the enclosure URL. The third item has no build number and must be dropped.
    const QByteArray document = feed(
        item(2231) +
        "<item><title>Enclosure only</title><enclosure url=\"https://www.tavrick.com/x.dmg\" sparkle:version=\"2232\" "
        "sparkle:shortVersionString=\"2.2.32\"/></item>"
        "<item><title>No build number</title><link>https://www.tavrick.com/</link></item>");
    const QList<AppcastItem> items = Appcast::parse(document);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], (AppcastItem{"Version 2231", 2231, "2.2.31", QUrl("https://www.tavrick.com/download")}));
    EXPECT_EQ(items[1], (AppcastItem{"Enclosure only", 2232, "2.2.32", QUrl("https://www.tavrick.com/x.dmg")}));
}

TEST(Appcast, RejectsMalformedDocuments)
{
    // Unclosed XML, plain text, an HTML page and empty input must each throw rather than yield an
    // empty list.
    for (const QByteArray& document : {QByteArray("<rss><channel><item>"), QByteArray("not xml at all"),
                                       QByteArray("<html><body>Not found</body></html>"), QByteArray()}) {
        SCOPED_TRACE(document.toStdString());
        EXPECT_THROW(Appcast::parse(document), AppcastError);
    }
}

TEST(Appcast, OffersOnlyNewerHttpsReleases)
{
    const auto at = [](int build, const char* page) { return AppcastItem{"t", build, "v", QUrl(page)}; };
    struct Case {
        const char* name;
        QList<AppcastItem> items;
        std::optional<int> expectedBuild;
    };
    // Against current build 2230, only a strictly higher build with an https page qualifies, and
    // the highest of several wins. An item with an http or empty page is skipped rather than
    // picked.
    const QList<Case> cases = {
        {"newer", {at(2231, "https://a.example/")}, 2231},
        {"equal", {at(2230, "https://a.example/")}, std::nullopt},
        {"older", {at(2229, "https://a.example/")}, std::nullopt},
        {"newest of several",
         {at(2231, "https://a.example/"), at(2240, "https://a.example/"), at(2235, "https://a.example/")},
         2240},
        {"plain http page is skipped", {at(2240, "http://a.example/"), at(2231, "https://a.example/")}, 2231},
        {"no page", {at(2240, "")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto update = Appcast::newestUpdate(c.items, 2230);
        EXPECT_EQ(update ? std::optional<int>(update->buildNumber) : std::nullopt, c.expectedBuild);
    }
}

TEST(Appcast, FeedsMustBeHttpsOrOnThisComputer)
{
    // https is allowed for any host; http only for the local host, by address or by name; other
    // schemes never.
    const QList<std::pair<const char*, bool>> cases = {
        {"https://www.tavrick.com/appcast.xml", true}, {"http://www.tavrick.com/appcast.xml", false},
        {"http://127.0.0.1:8080/appcast.xml", true},   {"http://localhost/appcast.xml", true},
        {"ftp://www.tavrick.com/appcast.xml", false},  {"file:///tmp/appcast.xml", false},
    };
    for (const auto& [url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(Appcast::isAllowedFeedUrl(QUrl(url)), allowed);
    }
}

// Records each call as a text event and answers offers with acceptOffer, so tests can check both
// what was shown and what followed a decline.
struct FakePrompt final : UpdatePrompt {
    QCoro::Task<bool> offerUpdate(AppcastItem item) override
    {
        events << QStringLiteral("offer %1").arg(item.buildNumber);
        co_return acceptOffer;
    }
    void showUpToDate() override { events << QStringLiteral("up to date"); }
    void showCheckFailed(QString) override { events << QStringLiteral("failed"); }
    QStringList events;
    bool acceptOffer = true;
};

struct AutoUpdateServiceTest : ::testing::Test {
    // Starts the loopback server once per test; each service built with make() points at it.
    AutoUpdateServiceTest() { EXPECT_TRUE(server.start()); }
    std::unique_ptr<AutoUpdateService> make(const QString& base)
    {
        // 2230 is the running build, so a feed with item(2231) is newer and one with item(2230) is
        // equal.
        return std::make_unique<AutoUpdateService>(clock, opener, prompt, 2230, base);
    }
    FakeClock clock;
    LoopbackHttpServer server;
    std::shared_ptr<FakePrompt> prompt = std::make_shared<FakePrompt>();
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
};

TEST_F(AutoUpdateServiceTest, ACheckNowShowsItsResult)
{
    struct Case {
        const char* name;
        LoopbackHttpServer::Handler handler;
        bool acceptOffer;
        QStringList events;
        QStringList opened;
    };
    // An accepted offer opens the item's page. A declined offer, an equal or older build, an http
    // page, a malformed feed and a 404 each open nothing. Every case must make exactly one
    // request.
    const QList<Case> cases = {
        {"newer, accepted",
         LoopbackHttpServer::always(200, feed(item(2231)), "application/xml"),
         true,
         {"offer 2231"},
         {"https://www.tavrick.com/download"}},
        {"newer, declined",
         LoopbackHttpServer::always(200, feed(item(2231)), "application/xml"),
         false,
         {"offer 2231"},
         {}},
        {"equal", LoopbackHttpServer::always(200, feed(item(2230)), "application/xml"), true, {"up to date"}, {}},
        {"older", LoopbackHttpServer::always(200, feed(item(2100)), "application/xml"), true, {"up to date"}, {}},
        {"newer with a plain http page",
         LoopbackHttpServer::always(200, feed(item(2231, "http://www.tavrick.com/d")), "application/xml"),
         true,
         {"up to date"},
         {}},
        {"malformed", LoopbackHttpServer::always(200, "<rss><channel>", "application/xml"), true, {"failed"}, {}},
        {"missing feed", LoopbackHttpServer::always(404, "", "text/plain"), true, {"failed"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared fakes keep state from the previous case, so each is reset before a new
        // service is built.
        prompt->events.clear();
        prompt->acceptOffer = c.acceptOffer;
        opener->opened.clear();
        server.clearRequests();
        server.setHandler(c.handler);
        auto service = make(server.url());
        runTask(service->init());
        runTask(service->checkForUpdates());
        EXPECT_EQ(prompt->events, c.events);
        EXPECT_EQ(opener->opened, c.opened);
        ASSERT_EQ(server.requests().size(), 1);
        // The feed is fetched as appcast.xml under the base URL.
        EXPECT_EQ(server.requests()[0].path, QStringLiteral("/appcast.xml"));
    }
}

// What the sensors tab's banner announces and what its Update button (or Settings' check) then
// answers come from one read of the same feed, so they never contradict each other.
TEST_F(AutoUpdateServiceTest, TheAnnouncedReleaseIsTheOneTheCheckOffers)
{
    struct Case {
        const char* name;
        bool serverUp;
        QByteArray feed;
        std::optional<int> announced;
        QString checkAnswer;
    };
    // The unreachable case must stay last, because server.stop() is not undone for later cases.
    const QList<Case> cases = {
        {"newer", true, feed(item(2231)), 2231, "offer 2231"},
        {"same", true, feed(item(2230)), std::nullopt, "up to date"},
        {"older", true, feed(item(2229)), std::nullopt, "up to date"},
        {"unreachable", false, {}, std::nullopt, "failed"}, // last: the server goes away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt->events.clear();
        // Declining means no page is opened, so only the prompt event is compared.
        prompt->acceptOffer = false;
        server.setHandler(LoopbackHttpServer::always(200, c.feed, "application/xml"));
        auto service = make(server.url());
        runTask(service->init());
        if (!c.serverUp)
            server.stop();

        // newerRelease reads the feed without prompting. checkForUpdates must then agree with it:
        // an offer for the announced build, otherwise up to date or failed.
        const std::optional<AppcastItem> announced = runTask(service->newerRelease());
        EXPECT_EQ(announced ? std::optional<int>(announced->buildNumber) : std::nullopt, c.announced);
        EXPECT_TRUE(prompt->events.isEmpty()) << "asking for the banner shows nothing";
        runTask(service->checkForUpdates());
        EXPECT_EQ(prompt->events, QStringList{c.checkAnswer});
    }
}

TEST_F(AutoUpdateServiceTest, APlainHttpFeedIsNeverRead)
{
    // A non-local http base fails the allowed-feed rule, so init schedules nothing and a manual
    // check reports failure without opening a page.
    auto service = make(QStringLiteral("http://www.tavrick.invalid"));
    runTask(service->init());
    EXPECT_EQ(clock.activeTimerCount(), 0) << "no schedule without a feed";
    runTask(service->checkForUpdates());
    EXPECT_EQ(prompt->events, QStringList{"failed"});
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(AutoUpdateServiceTest, ChecksHourlyAndOffersANewReleaseOnce)
{
    server.setHandler(LoopbackHttpServer::always(200, feed(item(2230)), "application/xml"));
    auto service = make(server.url());
    runTask(service->init());
    // init alone makes no request; the first scheduled check waits a full hour on the fake clock.
    EXPECT_TRUE(server.requests().isEmpty()) << "the first scheduled check comes after an hour";

    // A scheduled check has ended when the next one is scheduled.
    auto settle = [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return clock.activeTimerCount() == 1; }, 20'000)); };
    // Advances the fake clock one hour, waits for that check to end, and expects the running
    // request total.
    auto hour = [&](qsizetype expectedRequests) {
        clock.advance(1h);
        settle();
        EXPECT_EQ(server.requests().size(), expectedRequests);
    };
    // After 59 minutes there is still no request; the 60th minute triggers the first.
    clock.advance(59min);
    EXPECT_TRUE(server.requests().isEmpty());
    clock.advance(1min);
    settle();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(prompt->events.isEmpty()) << "a scheduled check that finds nothing stays silent";

    server.setHandler(LoopbackHttpServer::always(200, feed(item(2231)), "application/xml"));
    // The second check sees 2231 and offers it; the third sees it again and must not offer it a
    // second time.
    hour(2);
    EXPECT_EQ(prompt->events, QStringList{"offer 2231"});
    hour(3);
    EXPECT_EQ(prompt->events, QStringList{"offer 2231"}) << "offered once per session";

    // A 500 answer makes the fourth check fail, and a scheduled failure shows nothing.
    server.setHandler(LoopbackHttpServer::always(500, ""));
    hour(4);
    EXPECT_EQ(prompt->events, QStringList{"offer 2231"}) << "scheduled failures stay silent";
}

TEST_F(AutoUpdateServiceTest, ACheckNowAnswersWhileAScheduledCheckRuns)
{
    // The scheduled check's request is held; the user's own check is answered.
    server.setHandler(
        [](const LoopbackHttpServer::Request&) -> std::optional<LoopbackHttpServer::Response> { return std::nullopt; });
    auto service = make(server.url());
    runTask(service->init());
    // After one hour the scheduled check sends its request, which the handler never answers.
    clock.advance(1h);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));

    server.setHandler(LoopbackHttpServer::always(200, feed(item(2230)), "application/xml"));
    // The manual check does not wait for the held one: it makes its own request, so the total
    // becomes 2.
    runTask(service->checkForUpdates());
    EXPECT_EQ(prompt->events, QStringList{"up to date"});
    EXPECT_EQ(server.requests().size(), 2);

    // The held check fails once the server goes away, silently, and the schedule goes on.
    server.stop();
    // One active timer means the held check has ended and the next hourly check is scheduled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.activeTimerCount() == 1; }, 5000));
    EXPECT_EQ(prompt->events, QStringList{"up to date"});
}

// A feed whose answer never ends fails the check as an unreadable feed does (the user hears the
// check failed): at its 4 MiB cap before any time passed or, trickled, at its 2 min deadline. Its
// connection is closed and the next check reads the feed.
TEST_F(AutoUpdateServiceTest, AFeedThatNeverEndsFailsTheCheckAndTheNextReadsIt)
{
    // Each endless case sets a framing and whether the body trickles. keepAnswering feeds the
    // response, advancing the fake clock while trickling, until the check is done, and returns the
    // fake time that passed.
    for (const auto& c : LoopbackHttpServer::endlessCases) {
        SCOPED_TRACE(c.name);
        prompt->events.clear();
        server.setHandler(LoopbackHttpServer::endless(c.framing));
        auto service = make(server.url());
        runTask(service->init());
        bool done = false;
        // Started but not awaited, so keepAnswering can keep the body coming while the check runs;
        // done turns true when the check ends.
        auto checking = startTask(service->checkForUpdates(), done);
        const auto took = server.keepAnswering(clock, c, [&] { return done; });

        ASSERT_TRUE(done);
        EXPECT_EQ(prompt->events, QStringList{"failed"});
        // A body sent all at once hits the size cap with no time passed; a trickled one runs until
        // feedDeadline.
        EXPECT_EQ(took, c.trickled ? AutoUpdateService::feedDeadline : 0ms);
        EXPECT_TRUE(waitUntil([&] { return server.openConnectionCount() == 0; })) << "its connection stays open";

        // The same service then reads a normal feed, showing that the failed check did not block
        // the next one.
        server.setHandler(LoopbackHttpServer::always(200, feed(item(2231)), "application/xml"));
        runTask(service->checkForUpdates());
        EXPECT_EQ(prompt->events, (QStringList{"failed", "offer 2231"}));
    }
}

} // namespace
