#pragma once

#include <QString>

#include <optional>

// An error thrown out of a Qt event handler: the exception's text and where it was caught.
struct FrameworkError {
    QString exception;
    QString stackTrace;
    QString context;
};

// What CrashService does with escaped errors, reports and log lines. The reporting handler runs
// in the main process; the console handler in background workers.
class UncaughtErrorHandler
{
public:
    virtual ~UncaughtErrorHandler() = default;
    virtual void handleFrameworkError(const FrameworkError& error) = 0;
    virtual void handleAppError(const QString& error, const QString& stackTrace) = 0;
    virtual void reportUnexpectedError(const QString& error, const QString& stackTrace, const QString& reason) = 0;
    virtual void log(const QString& line) = 0;
    virtual void setUserId(const std::optional<QString>& id) = 0;
};
