/*
 * Builds the log-in route by pulling the cubit's services from the registry and handing the new
 * cubit, together with its page, to ownedByPage.
 */
#include "features/common/pages/log_in/log_in_route.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "features/common/pages/log_in/log_in_page.h"
#include "features/main/data/local/local_store.h"
#include "features/main/usecases/sign_in.h"
#include "services/generic/launcher_service.h"
#include "start/service_registry.h"
#include "start/web_addresses.h"

LogInCubit::Services logInServices(ServiceRegistry& registry)
{
    return {registry.get<AppNavigator>(), registry.get<AppMessenger>(),    registry.get<SignIn>(),
            registry.get<LocalStore>(),   registry.get<LauncherService>(), WebAddresses::forgotPassword()};
}

BuiltRoute logInRoute(ServiceRegistry& registry, const std::any&)
{
    // The page keeps only a guarded pointer to the cubit, and the cubit is created without a
    // parent, so it is passed to ownedByPage with the page.
    auto* cubit = new LogInCubit(logInServices(registry));
    return ownedByPage(new LogInPage(*cubit), {cubit});
}
