#include "services/custom/task_queue/kx_queue.h"

#include "services/generic/crash/spawn.h"

#include <QCoreApplication>

#include <stdexcept>

namespace
{

// Resumes the awaiting coroutine from the event loop, one step later.
struct YieldToEventLoop {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace

KXQueue::KXQueue(int parallel) : parallel_(parallel)
{
    if (parallel < 1)
        throw std::invalid_argument("KXQueue needs a limit of at least 1");
}

KXQueue::~KXQueue() = default;

void KXQueue::enqueue(QString tag, std::function<QCoro::Task<bool>()> run)
{
    waiting_.add(std::make_shared<QueuedTask>(QueuedTask{std::move(tag), std::move(run)}));
    queueUpNext();
}

void KXQueue::remove(const QString& tag)
{
    waiting_.removeWhere([&tag](const Item& item) { return item->tag == tag; });
}

void KXQueue::queueUpNext()
{
    if (waiting_.isEmpty() || running_.size() >= parallel_)
        return;
    Item next = waiting_.first();
    waiting_.remove(next);
    running_.append(next);
    spawn(execute(std::move(next), self_));
}

QCoro::Task<> KXQueue::execute(Item item, std::weak_ptr<KXQueue*> queue)
{
    const bool succeeded = co_await item->run();
    // After a success the awaiting side gets one turn of the event loop before the next task
    // starts, as it would if it had been resumed from the loop.
    if (succeeded)
        co_await YieldToEventLoop{};
    if (const auto alive = queue.lock())
        (*alive)->finished(item);
}

void KXQueue::finished(const Item& item)
{
    running_.removeOne(item);
    queueUpNext();
}
