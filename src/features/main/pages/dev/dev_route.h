#pragma once

#include "app/navigator_view.h"
#include "features/main/pages/dev/dev_cubit.h"

#include <any>

class ServiceRegistry;

DevCubit::Services devServices(ServiceRegistry& registry);
// The developer tools with their state holder.
BuiltRoute devRoute(ServiceRegistry& registry, const std::any& arguments);
