/*
 * Builds the assign-athlete route: it collects the cubit's services from the registry, unpacks the
 * pushed arguments, and creates the cubit and the page that draws it.
 */
#include "features/main/pages/assign_athlete/assign_athlete_route.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/route_arguments.h"
#include "app/route_names.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/assign_athlete/assign_athlete_args.h"
#include "features/main/pages/assign_athlete/assign_athlete_page.h"
#include "features/main/usecases/save_assignment.h"
#include "start/service_registry.h"

AssignAthleteCubit::Services assignAthleteServices(ServiceRegistry& registry, AssignAthleteCubit::MainPageLink mainPage)
{
    return {registry.get<LocalStore>(), registry.get<AppNavigator>(), registry.get<AppMessenger>(),
            registry.get<SaveAssignment>(), std::move(mainPage)};
}

BuiltRoute assignAthleteRoute(ServiceRegistry& registry, const std::any& arguments)
{
    const auto& args = routeArguments<AssignAthleteArgs>(arguments, RouteNames::assignAthlete);
    // The cubit gets no Qt parent; it is handed with the page to ownedByPage.
    auto* cubit = new AssignAthleteCubit(assignAthleteServices(registry, args.mainPage), args.sensor);
    // Back holds a reference to the registry's navigator, which must outlive the page.
    auto* page = new AssignAthletePage(cubit, [&navigator = registry.get<AppNavigator>()] { navigator.pop(); });
    return ownedByPage(page, {cubit});
}
