/*
 * Wraps each spawned task in a coroutine that catches whatever leaves it and hands it to
 * ErrorHooks::handleAppError.
 */
#include "services/generic/crash/spawn.h"

#include "services/generic/crash/error_hooks.h"

namespace
{

QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        ErrorHooks::handleAppError(std::current_exception());
    }
}

} // namespace

void spawn(QCoro::Task<> task)
{
    guarded(std::move(task));
}
