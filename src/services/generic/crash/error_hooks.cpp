/*
 * Routes errors that escaped the program's own handling to the one installed UncaughtErrorHandler
 * and takes over std::terminate. Every entry point describes the error, captures the stack and
 * goes through dispatch, which ends the process when no handler is installed or when the thread is
 * already handling an error.
 */
#include "services/generic/crash/error_hooks.h"

#include "services/generic/crash/crash_rules.h"
#include "services/generic/crash/uncaught_error_handler.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{

std::atomic<UncaughtErrorHandler*> installedHandler{nullptr};
// Per thread, so a handler running on one thread does not make an error on another thread look
// re-entrant.
thread_local bool handling = false;
std::terminate_handler previousTerminate = nullptr;

void writeFatal(const QString& text)
{
    std::fprintf(stderr, "Fatal error: %s\n", text.toUtf8().constData());
}

// Runs `body` with the installed handler; an error raised while handling one ends the process
// instead of recursing.
template <typename Body> void dispatch(const QString& text, Body body)
{
    UncaughtErrorHandler* handler = installedHandler.load();
    if (!handler || handling) {
        writeFatal(text);
        // Status 1 when nothing was installed, 10 (the crash status) when a second error arrived
        // during handling.
        std::_Exit(handler ? 10 : 1);
    }
    handling = true;
    try {
        body(*handler);
    } catch (...) {
        writeFatal(QStringLiteral("error while handling [") + text + QStringLiteral("]: ") +
                   CrashRules::describe(std::current_exception()));
        std::_Exit(10);
    }
    handling = false;
}

[[noreturn]] void onTerminate()
{
    if (std::exception_ptr error = std::current_exception())
        ErrorHooks::handleAppError(error);
    else
        writeFatal(QStringLiteral("terminate called without an active exception"));
    // A terminating process cannot go on, whatever the rules say.
    std::_Exit(10);
}

} // namespace

namespace ErrorHooks
{

void install(UncaughtErrorHandler* handler)
{
    installedHandler.store(handler);
    std::terminate_handler previous = std::set_terminate(onTerminate);
    // Skipped when onTerminate is already set, so a second install never records onTerminate as
    // its own predecessor.
    if (previous != onTerminate)
        previousTerminate = previous;
}

void uninstall(UncaughtErrorHandler* handler)
{
    UncaughtErrorHandler* expected = handler;
    // Clears only when `handler` is still the installed one, so removing an old handler cannot
    // drop a newer one.
    if (installedHandler.compare_exchange_strong(expected, nullptr) && previousTerminate)
        std::set_terminate(previousTerminate);
}

void handleFrameworkError(std::exception_ptr error, const QString& context)
{
    const QString text = CrashRules::describe(error);
    const QString stack = CrashRules::currentStackTrace();
    dispatch(text, [&](UncaughtErrorHandler& h) { h.handleFrameworkError({text, stack, context}); });
}

void handleAppError(std::exception_ptr error)
{
    const QString text = CrashRules::describe(error);
    const QString stack = CrashRules::currentStackTrace();
    dispatch(text, [&](UncaughtErrorHandler& h) { h.handleAppError(text, stack); });
}

} // namespace ErrorHooks
