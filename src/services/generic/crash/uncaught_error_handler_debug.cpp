/*
 * Sends every entry to a console writer, by default UTF-8 lines on stderr, and only says what
 * release mode would do: no report is sent and the process never ends.
 */
#include "services/generic/crash/uncaught_error_handler_debug.h"

#include "services/generic/crash/crash_rules.h"

#include <cstdio>

namespace
{

void writeToStderr(const QString& entry)
{
    const QByteArray bytes = entry.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

} // namespace

UncaughtErrorHandlerDebug::UncaughtErrorHandlerDebug(ConsoleWriter console)
    : console_(console ? std::move(console) : ConsoleWriter(writeToStderr))
{
}

void UncaughtErrorHandlerDebug::handleFrameworkError(const FrameworkError& error)
{
    // The framework error's context is not written, only the exception text and the stack.
    console_(error.exception + QLatin1Char('\n') + error.stackTrace);
    writeKillNotice(error.exception);
}

void UncaughtErrorHandlerDebug::handleAppError(const QString& error, const QString& stackTrace)
{
    console_(QStringLiteral("BOOOOM! Zoned error! [") + error + QStringLiteral("]\n") + stackTrace);
    writeKillNotice(error);
}

void UncaughtErrorHandlerDebug::writeKillNotice(const QString& error)
{
    // Asks the same CrashRules::shouldKillApp rule that the release handler uses to end the
    // process.
    if (CrashRules::shouldKillApp(error))
        console_(QStringLiteral("The app would be killed right now if in release mode"));
}

void UncaughtErrorHandlerDebug::reportUnexpectedError(const QString& error, const QString& stackTrace,
                                                      const QString& /*reason*/)
{
    console_(QStringLiteral("BOOOOM! Would have reported unexpected error if it was release mode [") + error +
             QStringLiteral("]"));
    console_(stackTrace);
}

void UncaughtErrorHandlerDebug::log(const QString& line)
{
    console_(line);
}

void UncaughtErrorHandlerDebug::setUserId(const std::optional<QString>& id)
{
    // An absent id is written as the word null.
    console_(QStringLiteral("Set user id ") + id.value_or(QStringLiteral("null")));
}
