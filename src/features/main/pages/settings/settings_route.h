#pragma once

#include "app/navigator_view.h"
#include "features/main/pages/settings/settings_cubit.h"

#include <any>
#include <functional>

class ServiceRegistry;

SettingsCubit::Services settingsServices(ServiceRegistry& registry, std::function<void()> customLogoUpdated);
// The settings tab on a screen of its own, with a way back, for the SettingsArgs it is pushed with.
BuiltRoute settingsRoute(ServiceRegistry& registry, const std::any& arguments);
