#pragma once

#include <QObject>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Flushes the files of one box store off the UI thread, one flush after another in the order
// they were queued, so that a wait for the last one covers all before it. A failed flush is kept
// for good: its file may have lost a frame, and the next open cuts the file at that frame and
// drops everything after it, so no later write can be relied on either. Lives on the UI thread;
// owned by BoxStore, whose destruction waits for the flushes and ends no wait: a wait outlived
// by its flusher never resumes, so nothing after it runs on a store that is gone.
class BoxFlusher final : public QObject
{
public:
    // Runs one flush job; the flusher's own thread when null.
    using Runner = std::function<void(std::function<void()> job)>;
    explicit BoxFlusher(Runner run = {});
    ~BoxFlusher() override;

    // Queues `flush`, which throws when it fails, behind every flush queued before.
    void enqueue(std::function<void()> flush);
    // Completes once every flush queued before the call has ended; throws BoxError when one of
    // them, or any earlier one, failed.
    QCoro::Task<> flushed();

private:
    struct Waiter {
        quint64 target;
        std::coroutine_handle<> coroutine;
    };
    class Wait;
    void ended(quint64 number, const std::optional<std::string>& failure);

    Runner run_;
    QThreadPool thread_;
    quint64 queued_ = 0;
    quint64 ended_ = 0;
    std::optional<std::string> failure_;
    std::vector<Waiter> waiters_;
};
