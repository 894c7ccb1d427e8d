#include "features/main/pages/main/main_route.h"

#include "features/main/pages/main/cloud_assignments_dialog.h"
#include "features/main/pages/main/main_cubit.h"
#include "features/main/pages/main/main_page.h"
#include "features/main/pages/sensors/registry_sensors_gateway.h"
#include "features/main/pages/sensors/sensors_cubit.h"
#include "features/main/pages/sensors/sensors_page.h"
#include "features/main/pages/settings/settings_cubit.h"
#include "features/main/pages/settings/settings_page.h"
#include "features/main/pages/uploads/uploads_cubit.h"
#include "features/main/pages/uploads/uploads_page.h"
#include "services/generic/crash/spawn.h"
#include "start/service_registry.h"

BuiltRoute mainRoute(ServiceRegistry& registry, const std::any&)
{
    auto* mainCubit = new MainCubit(registry, [] { return new CloudAssignmentsDialog(); });
    auto* sensorsCubit = new SensorsCubit(registry, mainCubit, std::make_unique<RegistrySensorsGateway>(registry),
                                          SensorsPage::overlays());
    QObject::connect(mainCubit, &MainCubit::athletesUpdated, sensorsCubit, &SensorsCubit::athletesUpdated);
    QObject::connect(mainCubit, &MainCubit::customLogoChanged, sensorsCubit, &SensorsCubit::customLogoUpdated);
    QObject::connect(mainCubit, &MainCubit::assignmentsReplaced, sensorsCubit, &SensorsCubit::assignmentsUpdated);
    spawn(mainCubit->pageStarted());

    auto* sensorsPage = new SensorsPage(*sensorsCubit, registry.clock());
    sensorsCubit->pageStarted();
    auto* uploadsCubit = new UploadsCubit(registry);
    auto* settingsCubit = new SettingsCubit(registry, *mainCubit);
    settingsCubit->pageStarted();
    auto* page =
        new MainPage(*mainCubit, {sensorsPage, new UploadsPage(uploadsCubit), new SettingsPage(settingsCubit)});
    for (QObject* holder : std::initializer_list<QObject*>{mainCubit, sensorsCubit, uploadsCubit, settingsCubit})
        holder->setParent(page);
    return {page, {mainCubit, sensorsCubit, uploadsCubit, settingsCubit}};
}
