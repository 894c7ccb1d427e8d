#pragma once

#include "features/main/usecases/sync_upload_result.h"

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// One answer that the test gives when it chooses: awaiting it suspends until release() or fail().
template <typename T> class HeldAnswer
{
public:
    void release(T value)
    {
        value_ = std::move(value);
        resume();
    }
    void fail(const char* message)
    {
        error_ = std::make_exception_ptr(std::runtime_error(message));
        resume();
    }
    bool isAnswered() const { return value_.has_value() || error_; }

    // What a coroutine awaits; it shares the answer (awaitables may be copied on the way).
    struct Awaiter {
        std::shared_ptr<HeldAnswer> held;
        bool await_ready() const noexcept { return held->isAnswered(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { held->waiter_ = waiter; }
        T await_resume()
        {
            if (held->error_)
                std::rethrow_exception(held->error_);
            return *held->value_;
        }
    };

private:
    void resume()
    {
        if (auto waiter = std::exchange(waiter_, {}))
            waiter.resume();
    }
    std::optional<T> value_;
    std::exception_ptr error_;
    std::coroutine_handle<> waiter_;
};

template <typename T> using Held = std::shared_ptr<HeldAnswer<T>>;

template <typename T> typename HeldAnswer<T>::Awaiter awaited(Held<T> held)
{
    return {std::move(held)};
}

// The results of one sync, handed out as the test gives them; end() closes the stream.
class SyncScript
{
public:
    void push(SyncUploadResult result)
    {
        give([&](auto& answer) { answer.release(std::move(result)); });
    }
    void end()
    {
        give([](auto& answer) { answer.release(std::nullopt); });
    }
    void fail(const char* message)
    {
        give([message](auto& answer) { answer.fail(message); });
    }
    // The next result, or none at the end of the stream; answered when the test gives it.
    Held<std::optional<SyncUploadResult>> next()
    {
        if (!given_.empty()) {
            auto answer = given_.front();
            given_.pop_front();
            return answer;
        }
        waiting_ = std::make_shared<HeldAnswer<std::optional<SyncUploadResult>>>();
        return waiting_;
    }

private:
    template <typename Answer> void give(Answer answer)
    {
        if (auto waiting = std::exchange(waiting_, nullptr)) {
            answer(*waiting); // resumes the stream, which may ask for its next result at once
            return;
        }
        given_.push_back(std::make_shared<HeldAnswer<std::optional<SyncUploadResult>>>());
        answer(*given_.back());
    }
    Held<std::optional<SyncUploadResult>> waiting_;
    std::deque<Held<std::optional<SyncUploadResult>>> given_;
};
