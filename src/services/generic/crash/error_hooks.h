#pragma once

#include <QString>

#include <exception>

class UncaughtErrorHandler;

// Where errors that escaped the program's own handling arrive: exceptions out of Qt event
// handlers (Application::notify), out of detached coroutines (spawn) and std::terminate.
// CrashService installs its handler here; without one an escaped error ends the process.
namespace ErrorHooks
{

void install(UncaughtErrorHandler* handler);
void uninstall(UncaughtErrorHandler* handler);
// An exception thrown out of a Qt event handler; `context` names the receiver and event.
void handleFrameworkError(std::exception_ptr error, const QString& context);
// An exception out of asynchronous work (a detached coroutine, a timer callback).
void handleAppError(std::exception_ptr error);

} // namespace ErrorHooks
