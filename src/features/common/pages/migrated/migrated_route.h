#pragma once

#include "app/navigator_view.h"
#include "features/common/pages/migrated/migrated_cubit.h"

#include <any>

class ServiceRegistry;

MigratedCubit::Services migratedServices(ServiceRegistry& registry);
// The migration notice with its state holder.
BuiltRoute migratedRoute(ServiceRegistry& registry, const std::any& arguments);
