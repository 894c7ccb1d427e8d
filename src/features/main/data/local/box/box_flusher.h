#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Flushes the files of one box store off the UI thread, in the order they were asked for, so that
// a wait for the last flush covers all before it. The flushes asked for while one runs are done
// together, each file once (its last flush covers what its earlier ones would). A failed flush is
// kept for good: its file may have lost a frame, and the next open cuts the file at that frame and
// drops everything after it, so no later write can be relied on either. Lives on the UI thread;
// owned by BoxStore, whose destruction waits for the flushes and ends no wait: a wait outlived by
// its flusher never resumes, so nothing after it runs on a store that is gone.
class BoxFlusher final : public QObject
{
public:
    // Runs the flusher's work (one call drains what is asked for); its own thread when null.
    using Runner = std::function<void(std::function<void()> work)>;
    explicit BoxFlusher(Runner run = {});
    ~BoxFlusher() override;

    // Asks for `flush` of `file` (a file's path, or a directory's path ending in "/"), which throws
    // when it fails, after every flush asked for before.
    void enqueue(const QString& file, std::function<void()> flush);
    // Completes once every flush asked for before the call has ended; throws BoxError when one of
    // them, or any earlier one, failed.
    QCoro::Task<> flushed();

private:
    struct Flush {
        quint64 number;
        QString file;
        std::function<void()> run;
    };
    struct Waiter {
        quint64 target;
        std::coroutine_handle<> coroutine;
    };
    class Wait;
    // On the flusher's thread: runs what is asked for until nothing is left.
    void drain();
    void ended(quint64 number, const std::optional<std::string>& failure);

    Runner run_;
    QThreadPool thread_;
    QMutex mutex_; // guards asked_ and draining_
    std::vector<Flush> asked_;
    bool draining_ = false;
    // UI thread only:
    quint64 queued_ = 0;
    quint64 ended_ = 0;
    std::optional<std::string> failure_;
    std::vector<Waiter> waiters_;
};
