#include "features/main/data/local/box/box_flusher.h"

#include "features/main/data/local/box/box_error.h"

#include <QPointer>

// Suspends a coroutine until the flushes up to `target` have ended.
class BoxFlusher::Wait final
{
public:
    Wait(BoxFlusher& flusher, quint64 target) : flusher_(flusher), target_(target) {}
    bool await_ready() const noexcept { return flusher_.ended_ >= target_; }
    void await_suspend(std::coroutine_handle<> coroutine) { flusher_.waiters_.push_back({target_, coroutine}); }
    void await_resume() const noexcept {}

private:
    BoxFlusher& flusher_;
    quint64 target_;
};

BoxFlusher::BoxFlusher(Runner run) : run_(std::move(run))
{
    thread_.setMaxThreadCount(1); // one thread: the flushes run in the order they were queued
}

BoxFlusher::~BoxFlusher()
{
    // The jobs that ran meanwhile posted their end to this object, which drops it with itself.
    thread_.waitForDone();
}

void BoxFlusher::enqueue(std::function<void()> flush)
{
    const quint64 number = ++queued_;
    auto job = [this, number, flush = std::move(flush)] {
        std::optional<std::string> failure;
        try {
            flush();
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "A box file could not be flushed";
        }
        // Posted from the flusher's thread (this object lives on the UI thread and outlives the
        // job, see the destructor); a runner that flushes on the UI thread ends it at once.
        QMetaObject::invokeMethod(this, [this, number, failure] { ended(number, failure); });
    };
    if (run_)
        run_(std::move(job));
    else
        thread_.start(std::move(job));
}

void BoxFlusher::ended(quint64 number, const std::optional<std::string>& failure)
{
    ended_ = number;
    if (failure && !failure_)
        failure_ = failure;
    std::vector<Waiter> due;
    std::erase_if(waiters_, [&](const Waiter& waiter) {
        if (waiter.target > ended_)
            return false;
        due.push_back(waiter);
        return true;
    });
    // A resumed coroutine may close the store: the waits left then never resume.
    const QPointer self(this);
    for (const Waiter& waiter : due) {
        if (!self)
            return;
        waiter.coroutine.resume();
    }
}

QCoro::Task<> BoxFlusher::flushed()
{
    co_await Wait(*this, queued_);
    if (failure_)
        throw BoxError(*failure_);
}
