#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace kx_detail
{

template <typename T> using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// The shared outcome of one queued task: filled once by the queue, read by at most one awaiter.
template <typename T> struct FutureState {
    std::optional<Stored<T>> value;
    std::exception_ptr error;
    std::coroutine_handle<> awaiter;

    bool isFinished() const { return value.has_value() || error; }

    void finish()
    {
        if (auto waiting = std::exchange(awaiter, {}))
            waiting.resume();
    }
    void succeed(Stored<T> result)
    {
        value.emplace(std::move(result));
        finish();
    }
    void fail(std::exception_ptr exception)
    {
        error = std::move(exception);
        finish();
    }
};

} // namespace kx_detail

// The result of a task added to a KXQueue: co_await it for the task's value or its exception.
// A withdrawn task's future never finishes, so only await tasks that are never withdrawn.
// At most one coroutine may await a future; it resumes on the UI thread when the task ends.
template <typename T> class KXFuture final
{
public:
    explicit KXFuture(std::shared_ptr<kx_detail::FutureState<T>> state) : state_(std::move(state)) {}

    bool isFinished() const { return state_->isFinished(); }

    bool await_ready() const noexcept { return state_->isFinished(); }
    void await_suspend(std::coroutine_handle<> awaiter) noexcept { state_->awaiter = awaiter; }
    T await_resume()
    {
        if (state_->error)
            std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>)
            return *state_->value;
    }

private:
    std::shared_ptr<kx_detail::FutureState<T>> state_;
};
