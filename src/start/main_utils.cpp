/*
 * Runs the platform-dependent start-up steps once the registry holds every service, each step
 * chosen at compile time.
 */
#include "start/main_utils.h"

#include "features/main/data/constants/build_flags.h"
#include "services/generic/auto_update_service.h"
#include "services/generic/window_service.h"
#include "start/service_registry.h"

QCoro::Task<> initMainUtils(ServiceRegistry& registry)
{
    // A desktop window has no orientation to lock.
    if constexpr (BuildFlags::isDesktop)
        registry.get<WindowService>().init();
    // Awaited, so start-up does not finish before the updater's init does.
    if constexpr (BuildFlags::useManualUpdate)
        co_await registry.get<AutoUpdateService>().init();
}
