#pragma once

#include "app/navigator_view.h"
#include "features/main/pages/assign_athlete/assign_athlete_cubit.h"

#include <any>

class ServiceRegistry;

AssignAthleteCubit::Services assignAthleteServices(ServiceRegistry& registry,
                                                   AssignAthleteCubit::MainPageLink mainPage);
// The assign-athlete page for the AssignAthleteArgs it is pushed with, with its state holder.
BuiltRoute assignAthleteRoute(ServiceRegistry& registry, const std::any& arguments);
