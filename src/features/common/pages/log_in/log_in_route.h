#pragma once

#include "app/navigator_view.h"
#include "features/common/pages/log_in/log_in_cubit.h"

#include <any>

class ServiceRegistry;

LogInCubit::Services logInServices(ServiceRegistry& registry);
// The log-in page with its state holder.
BuiltRoute logInRoute(ServiceRegistry& registry, const std::any& arguments);
