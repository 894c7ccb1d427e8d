/*
 * Builds the migration route. Its cubit gets the registry's navigator and is handed, with its
 * page, to ownedByPage.
 */
#include "features/common/pages/migrated/migrated_route.h"

#include "app/app_navigator.h"
#include "features/common/pages/migrated/migrated_page.h"
#include "start/service_registry.h"

MigratedCubit::Services migratedServices(ServiceRegistry& registry)
{
    return {registry.get<AppNavigator>()};
}

BuiltRoute migratedRoute(ServiceRegistry& registry, const std::any&)
{
    auto* cubit = new MigratedCubit(migratedServices(registry));
    return ownedByPage(new MigratedPage(*cubit), {cubit});
}
