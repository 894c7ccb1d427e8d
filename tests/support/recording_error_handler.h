#pragma once

#include "services/generic/crash/error_hooks.h"
#include "services/generic/crash/uncaught_error_handler.h"

#include <QStringList>

// Receives the errors that reach the crash hooks while it lives, instead of the process ending.
class RecordingErrorHandler final : public UncaughtErrorHandler
{
public:
    RecordingErrorHandler() { ErrorHooks::install(this); }
    ~RecordingErrorHandler() override { ErrorHooks::uninstall(this); }
    void handleFrameworkError(const FrameworkError& error) override { errors << error.exception; }
    void handleAppError(const QString& error, const QString&) override { errors << error; }
    void reportUnexpectedError(const QString&, const QString&, const QString&) override {}
    void log(const QString&) override {}
    void setUserId(const std::optional<QString>&) override {}

    QStringList errors;
};
