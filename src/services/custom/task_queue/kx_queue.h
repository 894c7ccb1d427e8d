#pragma once

#include "services/custom/task_queue/kx_future.h"
#include "services/custom/task_queue/kx_priority_list.h"
#include "services/custom/task_queue/kx_queue_helper.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kx_detail
{

// Runs the task and hands its outcome to the future; true when it succeeded.
template <typename T>
QCoro::Task<bool> runInto(std::function<QCoro::Task<T>()> task, std::shared_ptr<FutureState<T>> state)
{
    std::optional<Stored<T>> result;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task();
            result.emplace();
        } else {
            result.emplace(co_await task());
        }
    } catch (...) {
        state->fail(std::current_exception());
        co_return false;
    }
    state->succeed(std::move(*result));
    co_return true;
}

} // namespace kx_detail

// Runs asynchronous tasks with at most `parallel` of them running at once, starting waiting
// tasks in the order they were added; waiting tasks can be withdrawn by their tag. A task that
// may start is started (up to its first wait) inside `add`. Running tasks are counted one by one
// and keep their slot until they end, whatever their tag or a withdrawal says: a withdrawal only
// takes out waiting tasks. UI thread only; owned by its state holder. Tasks still running when
// the queue goes away run to their end.
class KXQueue final
{
public:
    // `parallel` must be at least 1 (else std::invalid_argument).
    explicit KXQueue(int parallel);
    ~KXQueue();
    KXQueue(const KXQueue&) = delete;
    KXQueue& operator=(const KXQueue&) = delete;

    template <typename T>
    KXFuture<T> add(std::function<QCoro::Task<T>()> task, std::optional<QString> tag = std::nullopt)
    {
        auto state = std::make_shared<kx_detail::FutureState<T>>();
        enqueue(tag.value_or(KXQueueHelper::getUniqueId()),
                [task = std::move(task), state] { return kx_detail::runInto<T>(task, state); });
        return KXFuture<T>(std::move(state));
    }

    // Takes every waiting task with this tag out; running tasks are not touched.
    void remove(const QString& tag);

    int parallel() const { return parallel_; }
    int runningCount() const { return static_cast<int>(running_.size()); }
    int waitingCount() const { return static_cast<int>(waiting_.size()); }

private:
    struct QueuedTask {
        QString tag;
        std::function<QCoro::Task<bool>()> run;
    };
    using Item = std::shared_ptr<QueuedTask>;

    void enqueue(QString tag, std::function<QCoro::Task<bool>()> run);
    void queueUpNext();
    static QCoro::Task<> execute(Item item, std::weak_ptr<KXQueue*> queue);
    void finished(const Item& item);

    int parallel_;
    KXPriorityList<Item> waiting_;
    QList<Item> running_;
    // Lets a task that outlives the queue see that it is gone.
    std::shared_ptr<KXQueue*> self_ = std::make_shared<KXQueue*>(this);
};
