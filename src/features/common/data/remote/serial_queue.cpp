/*
 * Hands the turn from one coroutine to the next. A free queue lets the caller in at once, and a
 * busy one parks its handle. Releasing a turn with waiters left keeps the queue busy and posts the
 * next waiter's resumption, so no newcomer can slip in between.
 */
#include "features/common/data/remote/serial_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

bool SerialQueue::Awaiter::await_ready() const noexcept
{
    // Ready only when no turn is held. Otherwise the coroutine suspends and is queued.
    return !queue.busy_;
}

void SerialQueue::Awaiter::await_suspend(std::coroutine_handle<> waiter)
{
    queue.waiting_.push_back(waiter);
}

SerialQueue::Turn SerialQueue::Awaiter::await_resume() noexcept
{
    // A waiter resumed by release() inherits the busy flag; a ready one sets it.
    queue.busy_ = true;
    return Turn(&queue);
}

void SerialQueue::release()
{
    if (waiting_.empty()) {
        // Busy is cleared only when nobody waits; otherwise the flag passes to the waiter.
        busy_ = false;
        return;
    }
    const std::coroutine_handle<> waiter = waiting_.front();
    waiting_.pop_front();
    // The resumption is posted to the application object as a queued call, so it needs a
    // QCoreApplication and a running event loop, and it runs after the releasing code has
    // returned.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}
