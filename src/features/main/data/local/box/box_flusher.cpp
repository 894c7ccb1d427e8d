#include "features/main/data/local/box/box_flusher.h"

#include "features/main/data/local/box/box_error.h"

#include <QPointer>

#include <map>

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
    thread_.setMaxThreadCount(1);
}

BoxFlusher::~BoxFlusher()
{
    // What ended meanwhile was posted to this object, which drops it with itself.
    thread_.waitForDone();
}

void BoxFlusher::enqueue(const QString& file, std::function<void()> flush)
{
    bool start = false;
    {
        const QMutexLocker lock(&mutex_);
        asked_.push_back({++queued_, file, std::move(flush)});
        start = !std::exchange(draining_, true);
    }
    if (!start)
        return; // the running drain takes it
    if (run_)
        run_([this] { drain(); });
    else
        thread_.start([this] { drain(); });
}

void BoxFlusher::drain()
{
    for (;;) {
        std::vector<Flush> batch;
        {
            const QMutexLocker lock(&mutex_);
            if (asked_.empty()) {
                draining_ = false;
                return;
            }
            batch.swap(asked_);
        }
        std::map<QString, const Flush*> lastOfFile;
        for (const Flush& flush : batch)
            lastOfFile[flush.file] = &flush;
        std::optional<std::string> failure;
        for (const auto& [file, flush] : lastOfFile) {
            try {
                flush->run();
            } catch (const std::exception& error) {
                failure = failure.value_or(error.what());
            } catch (...) {
                failure = failure.value_or("A box file could not be flushed");
            }
        }
        // Posted from the flusher's thread (this object lives on the UI thread and outlives the
        // drain, see the destructor); a runner that drains on the UI thread ends it at once.
        QMetaObject::invokeMethod(this, [this, number = batch.back().number, failure] { ended(number, failure); });
    }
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
