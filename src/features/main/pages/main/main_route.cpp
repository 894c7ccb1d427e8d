/*
 * Assembles the main route from the service registry. Each helper gathers one cubit's
 * dependencies. mainRoute creates the main, sensors, uploads and settings cubits and connects the
 * main cubit's athlete, logo and assignment signals to the sensors cubit. It then starts the pages
 * and builds MainPage with the sensors, uploads and settings pages in that order. All four cubits
 * are handed to ownedByPage together with the page. The sensors and settings cubits reach the main
 * cubit only through QPointer captures, so their callbacks do nothing once it is gone.
 */
#include "features/main/pages/main/main_route.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/firebase_store.h"
#include "features/main/data/remote/remote_data_store.h"
#include "features/main/pages/main/cloud_assignments_dialog.h"
#include "features/main/pages/main/main_page.h"
#include "features/main/pages/sensors/registry_sensors_gateway.h"
#include "features/main/pages/sensors/sensors_page.h"
#include "features/main/pages/settings/settings_page.h"
#include "features/main/pages/settings/settings_route.h"
#include "features/main/pages/uploads/uploads_page.h"
#include "features/main/usecases/delete_old_uploads.h"
#include "features/main/usecases/sync_assignments.h"
#include "features/main/usecases/upload_file.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/launcher_service.h"
#include "services/generic/online_service.h"
#include "start/service_registry.h"
#include "start/web_addresses.h"

#include <QPointer>

namespace
{

// Checked before awaiting, so a refresh requested after the main cubit is destroyed completes at
// once without touching it.
QCoro::Task<> refreshAthletesOf(QPointer<MainCubit> mainCubit)
{
    if (mainCubit)
        co_await mainCubit->refreshAthletes();
}

} // namespace

MainCubit::Services mainServices(ServiceRegistry& registry)
{
    return {registry.get<LocalStore>(),
            registry.get<AppNavigator>(),
            registry.get<AppMessenger>(),
            registry.get<RemoteDataStore>(),
            registry.get<OnlineService>(),
            registry.get<UploadFile>(),
            registry.get<FirebaseStore>(),
            registry.get<SyncAssignments>(),
            registry.get<DeleteOldUploads>(),
            registry.get<LauncherService>(),
            registry.clock(),
            [] { return new CloudAssignmentsDialog(); },
            WebAddresses::support()};
}

SensorsCubit::Services sensorsServices(ServiceRegistry& registry, std::function<QCoro::Task<>()> refreshAthletes)
{
    return {registry.get<LocalStore>(),
            registry.get<FileStorageService>(),
            registry.get<AppNavigator>(),
            registry.get<AppMessenger>(),
            registry.get<CrashService>(),
            registry.clock(),
            std::make_unique<RegistrySensorsGateway>(registry),
            SensorsPage::overlays(),
            std::move(refreshAthletes)};
}

UploadsCubit::Services uploadsServices(ServiceRegistry& registry)
{
    return {registry.get<AppNavigator>(), registry.get<AppMessenger>(), registry.get<LauncherService>(),
            registry.get<LocalStore>(),   registry.get<UploadFile>(),   registry.get<FileStorageService>(),
            UploadsPage::sheetFactory(),  WebAddresses::webApp()};
}

BuiltRoute mainRoute(ServiceRegistry& registry, const std::any&)
{
    auto* mainCubit = new MainCubit(mainServices(registry));
    auto* sensorsCubit =
        new SensorsCubit(sensorsServices(registry, [main = QPointer(mainCubit)] { return refreshAthletesOf(main); }));
    // Connected before pageStarted is spawned, so no update the main cubit emits while starting is
    // missed by the sensors cubit.
    QObject::connect(mainCubit, &MainCubit::athletesUpdated, sensorsCubit, &SensorsCubit::athletesUpdated);
    QObject::connect(mainCubit, &MainCubit::customLogoChanged, sensorsCubit, &SensorsCubit::customLogoUpdated);
    QObject::connect(mainCubit, &MainCubit::assignmentsReplaced, sensorsCubit, &SensorsCubit::assignmentsUpdated);
    // spawn starts the coroutine without awaiting it; the route finishes building while the main
    // cubit's start goes on.
    spawn(mainCubit->pageStarted());

    auto* sensorsPage = new SensorsPage(*sensorsCubit, registry.clock());
    sensorsCubit->pageStarted();
    auto* uploadsCubit = new UploadsCubit(uploadsServices(registry));
    // Logo changes made in settings are passed to the main cubit if it still exists.
    auto* settingsCubit = new SettingsCubit(settingsServices(registry, [main = QPointer(mainCubit)] {
        if (main)
            main->customLogoUpdated();
    }));
    settingsCubit->pageStarted();
    // This order must match MainTab::tabs: sensors at 0, uploads at 1, settings at 2.
    auto* page =
        new MainPage(*mainCubit, {sensorsPage, new UploadsPage(uploadsCubit), new SettingsPage(settingsCubit)});
    return ownedByPage(page, {mainCubit, sensorsCubit, uploadsCubit, settingsCubit});
}
