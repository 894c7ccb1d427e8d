#include "app/app_routes.h"

#include "app/route_names.h"
#include "features/common/pages/log_in/log_in_route.h"
#include "features/common/pages/migrated/migrated_route.h"
#include "features/common/pages/onboarding/onboarding_route.h"
#include "features/main/pages/assign_athlete/assign_athlete_route.h"
#include "features/main/pages/dev/dev_route.h"
#include "features/main/pages/main/main_route.h"
#include "features/main/pages/settings/settings_route.h"

// Each route is built in the folder of its screen (<screen>_route.cpp): its page and the state
// holders that live and die with it, wired to the registry's services.
QList<AppRoute> appRoutes()
{
    // clang-format off
    return {
        {RouteNames::logIn, logInRoute},
        {RouteNames::onboarding, onboardingRoute},
        {RouteNames::migrated, migratedRoute},
        {RouteNames::main, mainRoute},
        {RouteNames::assignAthlete, assignAthleteRoute},
        {RouteNames::settings, settingsRoute},
        {RouteNames::dev, devRoute},
    };
    // clang-format on
}

void installAppRoutes(NavigatorView& navigator, ServiceRegistry& registry)
{
    for (const AppRoute& route : appRoutes()) {
        navigator.addRoute(route.name, [&registry, build = route.build](const std::any& arguments) {
            return build(registry, arguments);
        });
    }
}
