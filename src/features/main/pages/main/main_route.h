#pragma once

#include "app/navigator_view.h"
#include "features/main/pages/main/main_cubit.h"
#include "features/main/pages/sensors/sensors_cubit.h"
#include "features/main/pages/uploads/uploads_cubit.h"

#include <any>

class ServiceRegistry;

MainCubit::Services mainServices(ServiceRegistry& registry);
// The sensors tab's services; `refreshAthletes` is the main page's refresh of the athletes.
SensorsCubit::Services sensorsServices(ServiceRegistry& registry, std::function<QCoro::Task<>()> refreshAthletes);
UploadsCubit::Services uploadsServices(ServiceRegistry& registry);

// The main route: a MainCubit whose pageStarted runs at once, the SensorsCubit bound to it before
// anything can reach the sensors tab, and the main page with its tabs. Both state holders are
// children of the page and are closed with the route.
BuiltRoute mainRoute(ServiceRegistry& registry, const std::any& arguments);
