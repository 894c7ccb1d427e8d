/*
 * Exercises the HTTP reachability monitor against loopback HTTP servers and the fixture's
 * FakeClock. The tests pin four behaviours. Any HTTP answer counts as reachable. One answering
 * probe URL is enough. An unanswered probe gives up exactly at its timeout and closes its
 * connection. Polling runs only while a listener is registered and emits changed only on a
 * transition. When the clock must move, check() is started as a coroutine and its result is
 * awaited with waitUntil; otherwise runTask drives check() to completion.
 */
#include "services/generic/http_reachability_monitor.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{

struct HttpReachabilityMonitorTest : ::testing::Test {
    // A probe times out only when the test moves the clock.
    HttpReachabilityMonitor::Settings settings(QStringList urls) { return {std::move(urls), 5s, 30s, false}; }
    FakeClock clock;
};

TEST_F(HttpReachabilityMonitorTest, AnyHttpAnswerCountsAsReachable)
{
    // 404 and 500 are included because an error status still proves an HTTP server answered, so
    // the network counts as reachable.
    for (const int status : {200, 204, 404, 500}) {
        SCOPED_TRACE(status);
        LoopbackHttpServer server(LoopbackHttpServer::always(status, {}));
        ASSERT_TRUE(server.start());
        HttpReachabilityMonitor monitor(clock, settings({server.url(QStringLiteral("/generate_204"))}));
        EXPECT_TRUE(runTask(monitor.check()));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].path, QStringLiteral("/generate_204"));
    }
}

TEST_F(HttpReachabilityMonitorTest, ReachableWhenAnyProbeAnswers)
{
    // Starting and then stopping a server yields a loopback URL where nothing listens. A probe to
    // it must fail without waiting on the fake clock, which this test never advances.
    LoopbackHttpServer down;
    ASSERT_TRUE(down.start());
    const QString downUrl = down.url(QStringLiteral("/"));
    down.stop();
    LoopbackHttpServer up(LoopbackHttpServer::always(204, {}));
    ASSERT_TRUE(up.start());

    struct Case {
        const char* name;
        QStringList urls;
        bool expected;
    };
    // An empty URL list counts as unreachable, not vacuously reachable.
    const QList<Case> cases = {
        {"first down, second up", {downUrl, up.url(QStringLiteral("/"))}, true},
        {"only down", {downUrl}, false},
        {"no probe URLs", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpReachabilityMonitor monitor(clock, settings(c.urls));
        EXPECT_EQ(runTask(monitor.check()), c.expected);
    }
}

TEST_F(HttpReachabilityMonitorTest, AServerThatNeverAnswersTimesOut)
{
    LoopbackHttpServer server(LoopbackHttpServer::never());
    ASSERT_TRUE(server.start());
    HttpReachabilityMonitor monitor(clock, settings({server.url(QStringLiteral("/"))}));
    std::optional<bool> reachable;
    // The lambda is invoked at once, so check() is left pending while the test moves the clock,
    // and its result is written into reachable.
    auto checking = [](HttpReachabilityMonitor& m, std::optional<bool>& into) -> QCoro::Task<> {
        into = co_await m.check();
    }(monitor, reachable);
    // Waiting for the request means the probe is in flight before the clock moves.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    // 4999 ms and then 1 ms pins the boundary: there is no result just before 5000 ms, and the
    // result arrives at exactly 5000 ms.
    clock.advance(4999ms);
    EXPECT_FALSE(reachable.has_value()) << "gave up before its 5 s";
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return reachable.has_value(); }));
    EXPECT_FALSE(*reachable);
    EXPECT_TRUE(waitUntil([&] { return server.openConnectionCount() == 0; })) << "the probe's connection stays open";
}

TEST_F(HttpReachabilityMonitorTest, PollingWhileListenedToAnnouncesAServerGoingDownAndUp)
{
    LoopbackHttpServer server(LoopbackHttpServer::always(204, {}));
    ASSERT_TRUE(server.start());
    HttpReachabilityMonitor monitor(clock, settings({server.url(QStringLiteral("/"))}));
    QSignalSpy changes(&monitor, &ReachabilityMonitor::changed);

    // A probe round has finished when the next one is scheduled.
    auto settle = [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return clock.activeTimerCount() == 1; }, 20'000)); };
    monitor.addListener(); // first probe: the baseline, nothing announced
    settle();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(changes.size(), 0);

    // With the server stopped, the poll fired by the next 30 s advance fails, and that is the
    // first transition from the baseline.
    server.stop();
    clock.advance(30s);
    settle();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toString(), QStringLiteral("offline"));

    clock.advance(30s); // still down: no news
    settle();
    EXPECT_EQ(changes.size(), 1);

    ASSERT_TRUE(server.start());
    clock.advance(30s);
    settle();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1][0].toString(), QStringLiteral("online"));

    // Removing the only listener cancels the poll timer. Even after 120 s, four intervals, no
    // timer is left and no request arrives.
    monitor.removeListener();
    const qsizetype requests = server.requests().size();
    clock.advance(120s);
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.activeTimerCount(), 0);
    EXPECT_EQ(server.requests().size(), requests) << "no probes without listeners";
}

} // namespace
