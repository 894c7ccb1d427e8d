/*
 * Wires the developer tools route: gathers the cubit's services from the registry, builds the
 * cubit and its page, and gives the cubit to the page's ownership.
 */
#include "features/main/pages/dev/dev_route.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "features/common/data/local/app_info_store.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/dev/dev_page.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/launcher_service.h"
#include "services/generic/log_service.h"
#include "services/generic/picker_service.h"
#include "start/service_registry.h"

DevCubit::Services devServices(ServiceRegistry& registry)
{
    // The services are held as references, so each registered object must outlive the cubit. The
    // clock comes from its own accessor rather than get.
    return {registry.get<AppInfoStore>(),       registry.get<AppMessenger>(),
            registry.get<LogService>(),         registry.get<LauncherService>(),
            registry.get<PickerService>(),      registry.get<LocalStore>(),
            registry.get<FileStorageService>(), registry.clock()};
}

BuiltRoute devRoute(ServiceRegistry& registry, const std::any&)
{
    auto* cubit = new DevCubit(devServices(registry));
    // The back callback captures the navigator by reference, not the registry, and pops the
    // current route.
    auto* page = new DevPage(cubit, [&navigator = registry.get<AppNavigator>()] { navigator.pop(); });
    return ownedByPage(page, {cubit});
}
