/*
 * Decides which failures count as coming from the environment, meaning any std::runtime_error, and
 * turns them into a log warning and an error snack bar with the generic message. The error's text
 * is given as the details. The synchronous and awaited wrappers catch only runtime_error and let
 * other exceptions propagate. startShowingIfFailed runs the awaited form without waiting and calls
 * an optional handler after a failure has been shown.
 */
#include "app/environment_failure.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"

#include <optional>

namespace EnvironmentFailure
{

// Rethrows the stored exception to learn its type. runtime_error and its subclasses give true, and
// anything else, including std::logic_error, gives false.
bool causedByEnvironment(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::runtime_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

void show(AppMessenger& messenger, const Logger& log, const QString& what, const std::runtime_error& error)
{
    // The what() text is both the warning's detail and the snack bar's details, so the user can
    // open it with DETAILS.
    const QString details = QString::fromStdString(error.what());
    log.warning(what + QStringLiteral(": ") + details);
    messenger.showErrorSnackBar(AppTexts::genericErrorMsg(), details);
}

// Returns true when the work finishes. A runtime_error is shown and gives false, and other
// exceptions leave this function unchanged.
bool showIfFailed(AppMessenger& messenger, const Logger& log, const QString& what, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::runtime_error& error) {
        show(messenger, log, what, error);
        return false;
    }
}

QCoro::Task<bool> awaitShowingIfFailed(AppMessenger& messenger, Logger log, QString what, QCoro::Task<> work)
{
    std::optional<std::runtime_error> failure;
    try {
        co_await std::move(work);
    } catch (const std::runtime_error& error) {
        // The error is copied out as a plain runtime_error, which keeps its what() text, and it is
        // shown only after the handler has ended.
        failure = error;
    }
    if (failure)
        show(messenger, log, what, *failure);
    co_return !failure;
}

namespace
{

QCoro::Task<> awaitThenOnFailure(AppMessenger& messenger, Logger log, QString what, QCoro::Task<> work,
                                 std::function<void()> failed)
{
    // Named: GCC mishandles temporaries that live across a suspension.
    QCoro::Task<bool> awaiting = awaitShowingIfFailed(messenger, std::move(log), std::move(what), std::move(work));
    // failed runs only when a failure was shown and a handler was given. An empty std::function is
    // skipped.
    if (!co_await std::move(awaiting) && failed)
        failed();
}

} // namespace

void startShowingIfFailed(AppMessenger& messenger, Logger log, QString what, QCoro::Task<> work,
                          std::function<void()> failed)
{
    // Hands the coroutine to spawn and returns at once. The caller does not learn the outcome
    // except through `failed`.
    spawn(awaitThenOnFailure(messenger, std::move(log), std::move(what), std::move(work), std::move(failed)));
}

} // namespace EnvironmentFailure
