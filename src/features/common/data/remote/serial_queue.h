#pragma once

#include <coroutine>
#include <deque>

// Lets coroutines take turns: one holds the turn, the others wait in arrival order. The next
// waiter is resumed from the event loop, so a long line of waiters never nests on the stack.
// UI thread only.
class SerialQueue final
{
public:
    class Turn;

    struct Awaiter {
        SerialQueue& queue;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        Turn await_resume() noexcept;
    };

    // `auto turn = co_await queue.next();` holds the turn until `turn` goes out of scope.
    Awaiter next() { return Awaiter{*this}; }
    bool isBusy() const { return busy_; }

private:
    void release();
    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
};

class SerialQueue::Turn final
{
public:
    explicit Turn(SerialQueue* queue) : queue_(queue) {}
    Turn(Turn&& other) noexcept : queue_(other.queue_) { other.queue_ = nullptr; }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    Turn& operator=(Turn&&) = delete;
    ~Turn()
    {
        if (queue_)
            queue_->release();
    }

private:
    SerialQueue* queue_;
};
