/*
 * Tests `KXQueue`, which runs coroutine tasks from factories up to a limit at a time, along with
 * `KXQueueHelper::getUniqueId`, `KXPriorityList` and the text form of `KXPriority`. `Gate` lets a
 * task suspend until the test releases it, either to go on or to throw. `QueueFixture` adds tasks
 * numbered n that record their start and return n*10. `finish` releases a gate and then delivers
 * posted Qt events, and the checks after it rely on that delivery.
 */
#include "services/custom/task_queue/kx_queue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <coroutine>
#include <map>
#include <numeric>
#include <stdexcept>

namespace
{

// A point a task waits at (co_await gate.passed()) until the test lets it go on, or fail.
class Gate
{
public:
    struct Awaiter {
        Gate* gate;
        // A gate that is already open does not suspend, so a task reaching it later passes
        // straight through.
        bool await_ready() const noexcept { return gate->open_; }
        // Keeps one waiting coroutine; the fixture gives each task its own gate.
        void await_suspend(std::coroutine_handle<> handle) const noexcept { gate->waiter_ = handle; }
        void await_resume() const
        {
            // Throws inside the resumed task, so the error becomes that task's failure.
            if (gate->fails_)
                throw std::runtime_error("task failed");
        }
    };
    // Awaiters are copied into the coroutine frame, so they only point at the gate.
    Awaiter passed() { return Awaiter{this}; }
    void release(bool fail = false)
    {
        // Set before resuming, so `await_resume` sees the outcome.
        open_ = true;
        fails_ = fail;
        // Clears the handle before resuming, so the coroutine is resumed only once. Releasing a
        // gate nobody waits at just opens it.
        if (auto handle = std::exchange(waiter_, {}))
            handle.resume();
    }

private:
    std::coroutine_handle<> waiter_;
    bool open_ = false;
    bool fails_ = false;
};

void runPostedEvents()
{
    // Repeated passes also deliver events posted while earlier ones were being delivered.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

// Adds tasks named by their number, each waiting at its own gate; records the starts.
class QueueFixture
{
public:
    explicit QueueFixture(int limit) : queue(limit) {}

    KXFuture<int> add(int number, std::optional<QString> tag = std::nullopt)
    {
        // The queue calls the factory only when it starts the task, so `started` shows the start
        // order.
        return queue.add<int>([this, number] { return task(number); }, tag);
    }
    void finish(int number, bool fail = false)
    {
        // `operator[]` creates the gate if the task has not reached it yet; the task then passes
        // it without suspending.
        gates[number].release(fail);
        runPostedEvents();
    }

    KXQueue queue;
    // A map node never moves, so the gate pointer held by a suspended awaiter stays valid when
    // more gates are added.
    std::map<int, Gate> gates;
    std::vector<int> started;

private:
    QCoro::Task<int> task(int number)
    {
        started.push_back(number);
        co_await gates[number].passed();
        co_return number * 10;
    }
};

int valueOf(KXFuture<int>& future)
{
    EXPECT_TRUE(future.isFinished());
    // Returns the task's value or rethrows its error; it is only meant for finished futures.
    return future.await_resume();
}

} // namespace

class KXQueueLimit : public ::testing::TestWithParam<int>
{
};

TEST_P(KXQueueLimit, StartsAtMostTheLimitDuringAddAndOneMorePerFinishedTaskInOrder)
{
    const int limit = GetParam();
    QueueFixture fixture(limit);
    std::vector<KXFuture<int>> futures;
    const int total = limit + 3;
    for (int number = 0; number < total; ++number) {
        futures.push_back(fixture.add(number));
        // Adding starts tasks at once until the limit is reached. With a limit of 2 the counts go
        // 1, 2, 2, 2, 2.
        EXPECT_EQ(fixture.started.size(), static_cast<size_t>(std::min(number + 1, limit)));
    }
    EXPECT_EQ(fixture.queue.runningCount(), limit);
    EXPECT_EQ(fixture.queue.waitingCount(), 3);

    std::vector<int> expected(limit);
    std::iota(expected.begin(), expected.end(), 0);
    // The latest started task ends each time; each end starts exactly the next waiting task.
    for (int extra = 0; extra < 3; ++extra) {
        // With a limit of 2: finishing 1 starts 2, finishing 2 starts 3, and finishing 3 starts 4.
        fixture.finish(fixture.started.back());
        expected.push_back(limit + extra);
        EXPECT_EQ(fixture.started, expected);
    }
    for (int number = 0; number < total; ++number) {
        // Futures already finished above are skipped; the rest are finished in number order.
        if (!futures[number].isFinished())
            fixture.finish(number);
        EXPECT_EQ(valueOf(futures[number]), number * 10);
    }
    EXPECT_EQ(fixture.queue.runningCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, KXQueueLimit, ::testing::Values(1, 2, 5));

TEST(KXQueue, AFailedTaskFreesItsSlotAndItsFutureRaisesTheError)
{
    QueueFixture fixture(1);
    auto first = fixture.add(1);
    auto second = fixture.add(2);
    auto third = fixture.add(3);

    // The failed task frees its slot, so task 2 starts at once.
    fixture.finish(1, true);
    EXPECT_EQ(fixture.started, (std::vector<int>{1, 2}));
    ASSERT_TRUE(first.isFinished());
    EXPECT_THROW(first.await_resume(), std::runtime_error);

    fixture.finish(2);
    fixture.finish(3);
    EXPECT_EQ(fixture.started, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(valueOf(second), 20);
    EXPECT_EQ(valueOf(third), 30);
}

TEST(KXQueue, ATaskThatThrowsBeforeItsFirstWaitFailsWithoutBlockingTheQueue)
{
    KXQueue queue(1);
    // Having no co_ keyword, this lambda is an ordinary function, so the factory call itself
    // throws. The queue must still fail the future and free its slot.
    auto failing = queue.add<int>([]() -> QCoro::Task<int> { throw std::logic_error("no start"); });
    auto next = queue.add<int>([]() -> QCoro::Task<int> { co_return 7; });
    runPostedEvents();

    ASSERT_TRUE(failing.isFinished());
    EXPECT_THROW(failing.await_resume(), std::logic_error);
    EXPECT_EQ(valueOf(next), 7);
    EXPECT_EQ(queue.runningCount(), 0);
}

TEST(KXQueue, AWithdrawnWaitingTaskNeverRunsAndTheOthersKeepTheirOrder)
{
    QueueFixture fixture(1);
    auto running = fixture.add(0, "A");
    auto first = fixture.add(1, "B");
    auto withdrawn = fixture.add(2, "C");
    auto third = fixture.add(3, "D");

    // Drops every waiting task tagged "C", leaving B and D waiting.
    fixture.queue.remove("C");
    EXPECT_EQ(fixture.queue.waitingCount(), 2);
    fixture.finish(0);
    fixture.finish(1);
    fixture.finish(3);

    EXPECT_EQ(fixture.started, (std::vector<int>{0, 1, 3}));
    // The withdrawn future never completes.
    EXPECT_FALSE(withdrawn.isFinished());
    EXPECT_EQ(valueOf(third), 30);
    EXPECT_EQ(fixture.queue.runningCount(), 0);
}

TEST(KXQueue, WithdrawnTagNeverFreesARunningSlot)
{
    QueueFixture fixture(1);
    auto running = fixture.add(1, "sensor");
    auto waiting = fixture.add(2, "other");

    // A running task's tag does not stop it or give back its slot.
    fixture.queue.remove("sensor");
    runPostedEvents();
    EXPECT_EQ(fixture.started, (std::vector<int>{1}));
    EXPECT_EQ(fixture.queue.runningCount(), 1);

    fixture.finish(1);
    EXPECT_EQ(valueOf(running), 10);
    EXPECT_EQ(fixture.started, (std::vector<int>{1, 2}));
}

TEST(KXQueue, RunningTasksWithTheSameTagEachHoldASlot)
{
    QueueFixture fixture(2);
    fixture.add(1, "same");
    fixture.add(2, "same");
    fixture.add(3, "other");
    EXPECT_EQ(fixture.started, (std::vector<int>{1, 2}));

    // One of the two ends: only now may the third start, and the other "same" still counts.
    fixture.finish(2);
    EXPECT_EQ(fixture.started, (std::vector<int>{1, 2, 3}));
    // Tasks 1 and 3 fill both slots, so 4 waits until 1 ends.
    fixture.add(4);
    EXPECT_EQ(fixture.started, (std::vector<int>{1, 2, 3}));
    fixture.finish(1);
    EXPECT_EQ(fixture.started, (std::vector<int>{1, 2, 3, 4}));
}

TEST(KXQueue, WithdrawingAnUnknownTagChangesNothing)
{
    QueueFixture fixture(1);
    fixture.add(1, "a");
    fixture.add(2, "b");
    // An unknown tag removes nothing, and the waiting task still starts.
    fixture.queue.remove("zzz");
    EXPECT_EQ(fixture.queue.waitingCount(), 1);
    fixture.finish(1);
    EXPECT_EQ(fixture.started, (std::vector<int>{1, 2}));
}

TEST(KXQueue, AnAwaitingCoroutineGetsTheResultBeforeTheNextTaskStarts)
{
    QueueFixture fixture(1);
    std::vector<QString> events;
    auto awaiting = [](QueueFixture& f, std::vector<QString>& log) -> QCoro::Task<> {
        const int value = co_await f.add(1);
        log.push_back(QStringLiteral("got %1, started %2").arg(value).arg(f.started.size()));
    };
    // The returned task is discarded; the coroutine keeps running on its own and resumes when task
    // 1 finishes.
    awaiting(fixture, events);
    fixture.add(2);

    fixture.finish(1);
    // At the moment the value was received only one task had started, so the awaiting coroutine
    // ran before task 2 did.
    EXPECT_EQ(events, (std::vector<QString>{"got 10, started 1"}));
    EXPECT_EQ(fixture.started, (std::vector<int>{1, 2}));
}

TEST(KXQueue, TasksStillRunningWhenTheQueueGoesAwayRunToTheirEnd)
{
    Gate gate;
    bool ended = false;
    {
        KXQueue queue(1);
        queue.add<void>([&]() -> QCoro::Task<> {
            co_await gate.passed();
            ended = true;
        });
    }
    gate.release();
    runPostedEvents();
    EXPECT_TRUE(ended);
}

TEST(KXQueue, RefusesALimitBelowOne)
{
    // A limit of 0 is refused with `std::invalid_argument`.
    EXPECT_THROW(KXQueue(0), std::invalid_argument);
}

TEST(KXQueueHelper, UniqueIdIsSixRandomDigitsFollowedByTheCurrentMilliseconds)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString id = KXQueueHelper::getUniqueId();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    // 19 digits: six random ones, then the milliseconds.
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{19}$")).match(id).hasMatch()) << id.toStdString();
    // Everything after the six random digits must lie between the clock readings taken before and
    // after the call.
    const qint64 millis = id.mid(6).toLongLong();
    EXPECT_GE(millis, before);
    EXPECT_LE(millis, after);
}

TEST(KXPriorityList, JoinsTheLevelsInOrderAndRemovesFromEveryLevel)
{
    KXPriorityList<int> list;
    EXPECT_TRUE(list.isEmpty());
    for (int value : {3, 1, 3, 2})
        list.add(value);

    EXPECT_TRUE(list.isNotEmpty());
    EXPECT_EQ(list.items(KXPriority::middle), (QList<int>{3, 1, 3, 2}));
    EXPECT_EQ(list.first(), 3);
    // Indexes the levels joined in order; one past the end throws `std::out_of_range`.
    EXPECT_EQ(list[3], 2);
    EXPECT_THROW(list[4], std::out_of_range);

    // Removes only the first 3, giving 1, 3, 2.
    list.remove(3);
    EXPECT_EQ(list.items(KXPriority::middle), (QList<int>{1, 3, 2}));
    // Returns how many values it removed: here 3 and 2, which leaves 1.
    EXPECT_EQ(list.removeWhere([](int v) { return v >= 2; }), 2);
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(list.first(), 1);
}

TEST(KXPriority, TextFormNamesTheLevel)
{
    const std::vector<std::pair<KXPriority, QString>> cases{
        {KXPriority::superHigh, "KXPriority.superHigh"}, {KXPriority::high, "KXPriority.high"},
        {KXPriority::middle, "KXPriority.middle"},       {KXPriority::low, "KXPriority.low"},
        {KXPriority::superLow, "KXPriority.superLow"},
    };
    // Each level prints as "KXPriority." followed by its name.
    for (const auto& [priority, text] : cases)
        EXPECT_EQ(toString(priority), text);
}
