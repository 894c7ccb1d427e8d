#include "app/app_routes.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "app/route_arguments.h"
#include "app/route_names.h"
#include "features/common/pages/log_in/log_in_cubit.h"
#include "features/common/pages/log_in/log_in_page.h"
#include "features/common/pages/migrated/migrated_cubit.h"
#include "features/common/pages/migrated/migrated_page.h"
#include "features/common/pages/onboarding/onboarding_cubit.h"
#include "features/common/pages/onboarding/onboarding_page.h"
#include "features/common/ui/semi_custom/plain_back_bar.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/assign_athlete/assign_athlete_cubit.h"
#include "features/main/pages/assign_athlete/assign_athlete_page.h"
#include "features/main/pages/dev/dev_cubit.h"
#include "features/main/pages/dev/dev_page.h"
#include "features/main/pages/main/main_route.h"
#include "features/main/pages/settings/settings_args.h"
#include "features/main/pages/settings/settings_cubit.h"
#include "features/main/pages/settings/settings_page.h"
#include "features/main/usecases/sign_in.h"
#include "services/generic/launcher_service.h"
#include "start/service_registry.h"

#include <QVBoxLayout>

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

BuiltRoute assignAthleteRoute(ServiceRegistry& registry, const std::any& arguments)
{
    const auto& args = routeArguments<AssignAthleteArgs>(arguments, RouteNames::assignAthlete);
    auto* cubit = new AssignAthleteCubit(registry, args);
    auto* page = new AssignAthletePage(cubit, [&navigator = registry.get<AppNavigator>()] { navigator.pop(); });
    cubit->setParent(page);
    return {page, {cubit}};
}

// The settings tab on a screen of its own, with a way back.
BuiltRoute settingsRoute(ServiceRegistry& registry, const std::any& arguments)
{
    const auto& args = routeArguments<SettingsArgs>(arguments, RouteNames::settings);
    if (!args.mainCubit)
        throw std::logic_error("Wrong arguments for route [Settings]: no main page state holder");
    auto* cubit = new SettingsCubit(registry, *args.mainCubit);
    cubit->pageStarted();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(
        new PlainBackBar(AppTexts::settings(), [&navigator = registry.get<AppNavigator>()] { navigator.pop(); }));
    column->addWidget(new SettingsPage(cubit), 1);
    cubit->setParent(page);
    return {page, {cubit}};
}

BuiltRoute devRoute(ServiceRegistry& registry, const std::any&)
{
    auto* cubit = new DevCubit(registry);
    auto* page = new DevPage(cubit, [&navigator = registry.get<AppNavigator>()] { navigator.pop(); });
    cubit->setParent(page);
    return {page, {cubit}};
}

} // namespace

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
