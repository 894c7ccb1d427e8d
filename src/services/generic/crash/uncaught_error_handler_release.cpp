/*
 * Turns escaped errors into crash reports and, for errors that CrashRules marks as fatal, calls
 * the injected exit function with status 10; the other calls forward to the CrashReporter.
 */
#include "services/generic/crash/uncaught_error_handler_release.h"

#include "services/generic/crash/crash_reporter.h"
#include "services/generic/crash/crash_rules.h"

namespace
{
constexpr int exitStatusOnCrash = 10;
}

UncaughtErrorHandlerRelease::UncaughtErrorHandlerRelease(CrashReporter& reporter, ExitFunction exit)
    : reporter_(reporter), exit_(std::move(exit))
{
}

void UncaughtErrorHandlerRelease::handleFrameworkError(const FrameworkError& error)
{
    handleEscaped(error.exception, error.stackTrace, error.context);
}

void UncaughtErrorHandlerRelease::handleAppError(const QString& error, const QString& stackTrace)
{
    // Asynchronous errors have no receiver or event, so the context is empty.
    handleEscaped(error, stackTrace, {});
}

void UncaughtErrorHandlerRelease::handleEscaped(const QString& error, const QString& stackTrace, const QString& context)
{
    // Decide first, then report (marked fatal when the process ends), then end the process.
    const bool kill = CrashRules::shouldKillApp(error);
    // An error can end the process without being reported when shouldReportException rejects it.
    if (CrashRules::shouldReportException(error))
        reporter_.report({error, stackTrace, kill, context});
    if (kill)
        exit_(exitStatusOnCrash);
}

void UncaughtErrorHandlerRelease::reportUnexpectedError(const QString& error, const QString& stackTrace,
                                                        const QString& reason)
{
    // Always reported and never fatal; the caller's reason goes where an escaped error's context
    // would.
    reporter_.report({error, stackTrace, false, reason});
}

void UncaughtErrorHandlerRelease::log(const QString& line)
{
    reporter_.addLogLine(line);
}

void UncaughtErrorHandlerRelease::setUserId(const std::optional<QString>& id)
{
    // Clearing the id sends an empty string.
    reporter_.setUserId(id.value_or(QString()));
}
