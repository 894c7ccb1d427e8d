#include "features/main/pages/main/main_route.h"

#include "features/main/pages/main/cloud_assignments_dialog.h"
#include "features/main/pages/main/main_cubit.h"
#include "features/main/pages/main/main_page.h"
#include "features/main/pages/sensors/registry_sensors_gateway.h"
#include "features/main/pages/sensors/sensors_cubit.h"
#include "features/main/pages/sensors/sensors_page.h"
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
    // The uploads and settings tabs take these slots.
    auto* page = new MainPage(*mainCubit, {sensorsPage, new QWidget(), new QWidget()});
    mainCubit->setParent(page);
    sensorsCubit->setParent(page);
    return {page, {mainCubit, sensorsCubit}};
}
