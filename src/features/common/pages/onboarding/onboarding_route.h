#pragma once

#include "app/navigator_view.h"
#include "features/common/pages/onboarding/onboarding_cubit.h"

#include <any>

class ServiceRegistry;

OnboardingCubit::Services onboardingServices(ServiceRegistry& registry);
// The onboarding carousel with its state holder.
BuiltRoute onboardingRoute(ServiceRegistry& registry, const std::any& arguments);
