#include "services/generic/http_reachability_monitor.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{

struct HttpReachabilityMonitorTest : ::testing::Test {
    // The probe time-out is real time: only a server that never answers gets a short one, so an
    // answer that comes late on a busy machine still counts.
    HttpReachabilityMonitor::Settings settings(QStringList urls, std::chrono::milliseconds probeTimeout = 60s)
    {
        return {std::move(urls), probeTimeout, 30s, false};
    }
    FakeClock clock;
};

TEST_F(HttpReachabilityMonitorTest, AnyHttpAnswerCountsAsReachable)
{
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
    HttpReachabilityMonitor monitor(clock, settings({server.url(QStringLiteral("/"))}, 300ms));
    EXPECT_FALSE(runTask(monitor.check()));
    EXPECT_EQ(server.requests().size(), 1);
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

    monitor.removeListener();
    const qsizetype requests = server.requests().size();
    clock.advance(120s);
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.activeTimerCount(), 0);
    EXPECT_EQ(server.requests().size(), requests) << "no probes without listeners";
}

} // namespace
