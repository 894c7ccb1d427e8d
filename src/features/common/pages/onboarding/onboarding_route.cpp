/*
 * Builds the onboarding route. Its cubit gets the registry's navigator and local store, and the
 * cubit is handed, with its page, to ownedByPage.
 */
#include "features/common/pages/onboarding/onboarding_route.h"

#include "app/app_navigator.h"
#include "features/common/pages/onboarding/onboarding_page.h"
#include "features/main/data/local/local_store.h"
#include "start/service_registry.h"

OnboardingCubit::Services onboardingServices(ServiceRegistry& registry)
{
    return {registry.get<AppNavigator>(), registry.get<LocalStore>()};
}

BuiltRoute onboardingRoute(ServiceRegistry& registry, const std::any&)
{
    auto* cubit = new OnboardingCubit(onboardingServices(registry));
    return ownedByPage(new OnboardingPage(*cubit), {cubit});
}
