#include "app/app_routes.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/route_names.h"
#include "features/common/pages/log_in/log_in_cubit.h"
#include "features/common/pages/log_in/log_in_page.h"
#include "features/common/pages/migrated/migrated_cubit.h"
#include "features/common/pages/migrated/migrated_page.h"
#include "features/common/pages/onboarding/onboarding_cubit.h"
#include "features/common/pages/onboarding/onboarding_page.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/main/main_route.h"
#include "features/main/usecases/sign_in.h"
#include "services/generic/launcher_service.h"
#include "start/service_registry.h"

namespace
{

// One function per route: it builds the page with the state holders that live and die with it
// (each state holder is a child of its page).

BuiltRoute logInRoute(ServiceRegistry& registry, const std::any&)
{
    auto* cubit = new LogInCubit({registry.get<AppNavigator>(), registry.get<AppMessenger>(), registry.get<SignIn>(),
                                  registry.get<LocalStore>(), registry.get<LauncherService>()});
    auto* page = new LogInPage(*cubit);
    cubit->setParent(page);
    return {page, {cubit}};
}

BuiltRoute onboardingRoute(ServiceRegistry& registry, const std::any&)
{
    auto* cubit = new OnboardingCubit(registry.get<AppNavigator>(), registry.get<LocalStore>());
    auto* page = new OnboardingPage(*cubit);
    cubit->setParent(page);
    return {page, {cubit}};
}

BuiltRoute migratedRoute(ServiceRegistry& registry, const std::any&)
{
    auto* cubit = new MigratedCubit(registry.get<AppNavigator>());
    auto* page = new MigratedPage(*cubit);
    cubit->setParent(page);
    return {page, {cubit}};
}

} // namespace

QList<AppRoute> appRoutes()
{
    return {
        {RouteNames::logIn, logInRoute},
        {RouteNames::onboarding, onboardingRoute},
        {RouteNames::migrated, migratedRoute},
        {RouteNames::main, mainRoute},
    };
}

void installAppRoutes(NavigatorView& navigator, ServiceRegistry& registry)
{
    for (const AppRoute& route : appRoutes()) {
        navigator.addRoute(route.name, [&registry, build = route.build](const std::any& arguments) {
            return build(registry, arguments);
        });
    }
}
