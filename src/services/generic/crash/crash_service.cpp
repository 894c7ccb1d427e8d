/*
 * Sets up crash handling. In the main process, init installs a release handler that writes through
 * a CrashReporter. initInWorker uses the debug handler without hooks or collection. The forwarding
 * calls do nothing until one of the two has run.
 */
#include "services/generic/crash/crash_service.h"

#include "features/main/data/constants/build_flags.h"
#include "services/generic/crash/error_hooks.h"
#include "services/generic/crash/uncaught_error_handler_debug.h"

#include <cstdlib>

CrashService::CrashService()
    : CrashService(std::make_unique<CrashReporter>(CrashReporter::defaultDirectory()),
                   [](int status) { std::_Exit(status); })
{
}

CrashService::CrashService(std::unique_ptr<CrashReporter> reporter, UncaughtErrorHandlerRelease::ExitFunction exit)
    : reporter_(std::move(reporter)), exit_(std::move(exit))
{
}

CrashService::~CrashService()
{
    if (hooksInstalled_)
        ErrorHooks::uninstall(handler_.get());
}

QCoro::Task<> CrashService::init()
{
    // Compilation fails when the build flag is off.
    static_assert(BuildFlags::useCrashlytics);
    // The handler must exist before the hooks receive its pointer, and hooksInstalled_ lets the
    // destructor uninstall only what was installed.
    handler_ = std::make_unique<UncaughtErrorHandlerRelease>(*reporter_, exit_);
    reporter_->setCollectionEnabled(true);
    ErrorHooks::install(handler_.get());
    hooksInstalled_ = true;
    co_return;
}

void CrashService::initInWorker()
{
    handler_ = std::make_unique<UncaughtErrorHandlerDebug>();
}

void CrashService::reportUnexpectedError(const QString& error, const QString& stackTrace, const QString& reason)
{
    if (handler_)
        handler_->reportUnexpectedError(error, stackTrace, reason);
}

void CrashService::log(const QString& line)
{
    if (handler_)
        handler_->log(line);
}

void CrashService::setUserId(const std::optional<QString>& id)
{
    if (handler_)
        handler_->setUserId(id);
}
