#pragma once

#include "app/navigator_view.h"

#include <any>

class ServiceRegistry;

// The main route: a MainCubit whose pageStarted runs at once, the SensorsCubit bound to it before
// anything can reach the sensors tab, and the main page with its tabs. Both state holders are
// children of the page and are closed with the route.
BuiltRoute mainRoute(ServiceRegistry& registry, const std::any& arguments);
