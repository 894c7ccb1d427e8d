#pragma once

#include "services/generic/crash/crash_reporter.h"
#include "services/generic/crash/uncaught_error_handler.h"
#include "services/generic/crash/uncaught_error_handler_release.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Facade for crash reporting: error reports, breadcrumb log lines and the reported user id.
// `init` installs the hooks that catch escaped errors (main process, UI thread); `initInWorker`
// gives a background worker the console handler. Owned by the service registry.
class CrashService final
{
public:
    CrashService();
    CrashService(std::unique_ptr<CrashReporter> reporter, UncaughtErrorHandlerRelease::ExitFunction exit);
    ~CrashService();

    QCoro::Task<> init();
    void initInWorker();

    void reportUnexpectedError(const QString& error, const QString& stackTrace, const QString& reason);
    void log(const QString& line);
    void setUserId(const std::optional<QString>& id);

    CrashReporter& reporter() { return *reporter_; }

private:
    std::unique_ptr<CrashReporter> reporter_;
    UncaughtErrorHandlerRelease::ExitFunction exit_;
    std::unique_ptr<UncaughtErrorHandler> handler_;
    bool hooksInstalled_ = false;
};
