#pragma once

#include "services/generic/crash/uncaught_error_handler.h"

#include <functional>

// The background workers' handler: writes everything to the developer console (stderr),
// reports nothing and never ends the process.
class UncaughtErrorHandlerDebug final : public UncaughtErrorHandler
{
public:
    using ConsoleWriter = std::function<void(const QString& entry)>;
    explicit UncaughtErrorHandlerDebug(ConsoleWriter console = {});

    void handleFrameworkError(const FrameworkError& error) override;
    void handleAppError(const QString& error, const QString& stackTrace) override;
    void reportUnexpectedError(const QString& error, const QString& stackTrace, const QString& reason) override;
    void log(const QString& line) override;
    void setUserId(const std::optional<QString>& id) override;

private:
    void writeKillNotice(const QString& error);
    ConsoleWriter console_;
};
