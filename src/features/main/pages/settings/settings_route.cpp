/*
 * Builds the settings route. It checks the route's SettingsArgs and collects the cubit's services
 * from the registry. It then creates and starts the cubit and stacks a back bar above a
 * SettingsPage. The page and the cubit are then handed to ownedByPage together.
 */
#include "features/main/pages/settings/settings_route.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "app/route_arguments.h"
#include "app/route_names.h"
#include "features/common/data/local/app_info_store.h"
#include "features/common/ui/semi_custom/plain_back_bar.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/settings/settings_args.h"
#include "features/main/pages/settings/settings_page.h"
#include "features/main/usecases/delete_old_uploads.h"
#include "features/main/usecases/export_assignments.h"
#include "features/main/usecases/import_assignments.h"
#include "features/main/usecases/sign_out.h"
#include "services/generic/auto_update_service.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/picker_service.h"
#include "start/service_registry.h"

#include <QVBoxLayout>

// The braces initialise Services by position, so this order must match the order of the struct's
// members. Each registry.get result is bound to a reference member.
SettingsCubit::Services settingsServices(ServiceRegistry& registry, std::function<void()> customLogoUpdated)
{
    return {registry.get<AppNavigator>(),      registry.get<AppMessenger>(),       registry.get<AppInfoStore>(),
            registry.get<LocalStore>(),        registry.get<FileStorageService>(), registry.get<PickerService>(),
            registry.get<SignOut>(),           registry.get<AutoUpdateService>(),  registry.get<ExportAssignments>(),
            registry.get<ImportAssignments>(), registry.get<DeleteOldUploads>(),   std::move(customLogoUpdated)};
}

BuiltRoute settingsRoute(ServiceRegistry& registry, const std::any& arguments)
{
    const auto& args = routeArguments<SettingsArgs>(arguments, RouteNames::settings);
    // An empty callback is refused here, before any cubit is built.
    if (!args.customLogoUpdated)
        throw std::logic_error("Wrong arguments for route [Settings]: no link to the main page");
    // The cubit has no Qt parent; it is passed to ownedByPage along with the page at the end.
    auto* cubit = new SettingsCubit(settingsServices(registry, args.customLogoUpdated));
    // Called before the page exists. The page's first render reads whatever state the cubit holds
    // by then, and later changes arrive through stateChanged.
    cubit->pageStarted();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The navigator is captured by reference, so it must outlive the back bar.
    column->addWidget(new PlainBackBar(
        AppTexts::settings(), [&navigator = registry.get<AppNavigator>()] { navigator.pop(); }, page));
    // Built without a parent; addWidget reparents it to `page`. Stretch 1 gives it all the height
    // below the bar.
    column->addWidget(new SettingsPage(cubit), 1);
    return ownedByPage(page, {cubit});
}
