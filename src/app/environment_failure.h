#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <stdexcept>

class AppMessenger;
class Logger;

// Errors the user's environment causes (a store or a file that cannot be written, a full disk, a
// damaged stored value) arrive as std::runtime_error. Where such work starts, a failure is
// reported here: a warning line, then the generic message with the error as its details; the app
// goes on. Programming errors (std::logic_error and the rest) are not caught: they reach the
// crash rules. UI thread.
namespace EnvironmentFailure
{

// True for an error of the kind above; false for a programming error.
bool causedByEnvironment(std::exception_ptr error);
void show(AppMessenger& messenger, const Logger& log, const QString& what, const std::runtime_error& error);
// Runs `work`; false when it failed as above (and was shown).
bool showIfFailed(AppMessenger& messenger, const Logger& log, const QString& what, const std::function<void()>& work);
// Awaits `work`; false when it failed as above (and was shown). The messenger must outlive it.
QCoro::Task<bool> awaitShowingIfFailed(AppMessenger& messenger, Logger log, QString what, QCoro::Task<> work);
// Starts awaiting `work` without waiting for it; a failure as above is shown, then `failed` runs.
void startShowingIfFailed(AppMessenger& messenger, Logger log, QString what, QCoro::Task<> work,
                          std::function<void()> failed = {});

} // namespace EnvironmentFailure
