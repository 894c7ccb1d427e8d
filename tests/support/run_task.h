#pragma once

#include <QEventLoop>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

// Runs a coroutine to its end in a local event loop and returns its value, rethrowing its
// exception (QCoro::waitFor would wait for ever on a task that throws). Tests only.
template <typename T> T runTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto body = [](QCoro::Task<T> t, std::optional<T>& r, std::exception_ptr& e, bool& d,
                   QEventLoop& l) -> QCoro::Task<> {
        try {
            r.emplace(co_await std::move(t));
        } catch (...) {
            e = std::current_exception();
        }
        d = true;
        l.quit();
    };
    auto running = body(std::move(task), result, error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<> task)
{
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto body = [](QCoro::Task<> t, std::exception_ptr& e, bool& d, QEventLoop& l) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            e = std::current_exception();
        }
        d = true;
        l.quit();
    };
    auto running = body(std::move(task), error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

// Starts `task` and puts its value into `result` when it ends, while the test goes on (driving a
// clock or a server). Keep the returned task until then. Tests only.
template <typename T> QCoro::Task<> startTask(QCoro::Task<T> task, std::optional<T>& result)
{
    result.emplace(co_await std::move(task));
}

inline QCoro::Task<> startTask(QCoro::Task<> task, bool& done)
{
    co_await std::move(task);
    done = true;
}
