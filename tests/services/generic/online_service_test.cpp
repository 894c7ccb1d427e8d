/*
 * Tests OnlineService with a FakeReachabilityMonitor it owns, while the fixture keeps a raw
 * pointer to drive notices and answers. Reading the status before init throws. After init the
 * service reports connected without a check. From then on, each monitor notice triggers a check
 * whose answer becomes the status. Each stream returned by statusChanged registers its own
 * listener. It handles notices one at a time, in order, with one check each, and emits each
 * answer. Dropping a stream unregisters its listener and suppresses an emission still pending.
 */
#include "services/generic/online_service.h"
#include "services/generic/online_status_stream.h"
#include "support/fake_reachability_monitor.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace
{

// Runs several event-loop rounds, so work queued by an earlier round also runs before the
// assertions.
void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct OnlineServiceTest : ::testing::Test {
    OnlineServiceTest()
    {
        // The raw pointer is taken before ownership moves into the service, and it stays valid
        // while service lives.
        auto owned = std::make_unique<FakeReachabilityMonitor>();
        monitor = owned.get();
        service = std::make_unique<OnlineService>(std::move(owned));
    }
    FakeReachabilityMonitor* monitor;
    std::unique_ptr<OnlineService> service;
};

TEST_F(OnlineServiceTest, ReadingBeforeInitIsAnError)
{
    EXPECT_THROW(service->isInternetConnected(), std::logic_error);
}

TEST_F(OnlineServiceTest, AssumesConnectedAfterInitUntilANoticeChecksOtherwise)
{
    // defaultAnswer false shows that init does not consult the monitor: the status is still true
    // and no check runs.
    monitor->defaultAnswer = false; // the computer is offline
    runTask(service->init());
    processEvents();
    EXPECT_TRUE(service->isInternetConnected());
    EXPECT_EQ(monitor->checks, 0);

    monitor->notice(QStringLiteral("offline"));
    processEvents();
    EXPECT_FALSE(service->isInternetConnected());
    monitor->defaultAnswer = true;
    monitor->notice(QStringLiteral("online"));
    processEvents();
    EXPECT_TRUE(service->isInternetConnected());
    // Each of the two notices caused exactly one check.
    EXPECT_EQ(monitor->checks, 2);
}

TEST_F(OnlineServiceTest, NoticesAreHandledOneAtATimeInOrderWithOneCheckEach)
{
    LogCapture logs;
    auto stream = service->statusChanged();
    QList<bool> seen;
    QObject::connect(stream.get(), &OnlineStatusStream::status, stream.get(),
                     [&](const OnlineStatus& status) { seen << status.isConnected; });
    // Held checks stay pending until release, and each returns the next queued answer, here false,
    // true and false.
    monitor->holdChecks = true;
    monitor->answers << false << true << false;
    monitor->notice(QStringLiteral("a"));
    monitor->notice(QStringLiteral("b"));
    monitor->notice(QStringLiteral("c"));
    processEvents();
    EXPECT_EQ(monitor->checks, 1) << "the second notice waits for the first check";
    EXPECT_TRUE(seen.isEmpty());

    monitor->release();
    processEvents();
    EXPECT_EQ(seen, QList<bool>({false}));
    EXPECT_EQ(monitor->checks, 2);
    monitor->release();
    processEvents();
    monitor->release();
    processEvents();
    EXPECT_EQ(seen, QList<bool>({false, true, false}));
    EXPECT_EQ(monitor->checks, 3);
    // Every notice is logged at FINE with its text as it arrives, even though its check runs
    // later.
    EXPECT_EQ(logs.lines(QStringLiteral("OnlineService")),
              QStringList({"OnlineService FINE internet status change a", "OnlineService FINE internet status change b",
                           "OnlineService FINE internet status change c"}));
}

TEST_F(OnlineServiceTest, EachStreamRunsItsOwnChecksAndStopsListeningWhenDropped)
{
    auto first = service->statusChanged();
    auto second = service->statusChanged();
    EXPECT_EQ(monitor->listeners, 2);
    int firstCount = 0, secondCount = 0;
    QObject::connect(first.get(), &OnlineStatusStream::status, first.get(), [&] { ++firstCount; });
    QObject::connect(second.get(), &OnlineStatusStream::status, second.get(), [&] { ++secondCount; });
    monitor->notice(QStringLiteral("x"));
    processEvents();
    // One notice with two streams gives two checks, one per stream.
    EXPECT_EQ(monitor->checks, 2);
    EXPECT_EQ(firstCount, 1);
    EXPECT_EQ(secondCount, 1);

    second.reset();
    EXPECT_EQ(monitor->listeners, 1);
    monitor->notice(QStringLiteral("y"));
    processEvents();
    // After the second stream is dropped, notice y adds only one check, making 3.
    EXPECT_EQ(monitor->checks, 3);
    EXPECT_EQ(firstCount, 2);
}

TEST_F(OnlineServiceTest, AStreamDroppedWhileItsCheckRunsEmitsNothing)
{
    auto stream = service->statusChanged();
    bool emitted = false;
    QObject::connect(stream.get(), &OnlineStatusStream::status, stream.get(), [&] { emitted = true; });
    monitor->holdChecks = true;
    monitor->notice(QStringLiteral("x"));
    processEvents();
    // The stream is dropped while its check is still held.
    stream.reset();
    monitor->release();
    processEvents();
    EXPECT_FALSE(emitted);
}

} // namespace
