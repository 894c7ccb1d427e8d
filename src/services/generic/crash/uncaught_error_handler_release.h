#pragma once

#include "services/generic/crash/uncaught_error_handler.h"

#include <functional>

class CrashReporter;

// The main process's handler: reports through the crash reporter and ends the process with
// status 10 unless the error is a known survivable one. Runs on the UI thread.
class UncaughtErrorHandlerRelease final : public UncaughtErrorHandler
{
public:
    using ExitFunction = std::function<void(int status)>;
    UncaughtErrorHandlerRelease(CrashReporter& reporter, ExitFunction exit);

    void handleFrameworkError(const FrameworkError& error) override;
    void handleAppError(const QString& error, const QString& stackTrace) override;
    void reportUnexpectedError(const QString& error, const QString& stackTrace, const QString& reason) override;
    void log(const QString& line) override;
    void setUserId(const std::optional<QString>& id) override;

private:
    void handleEscaped(const QString& error, const QString& stackTrace, const QString& context);
    CrashReporter& reporter_;
    ExitFunction exit_;
};
