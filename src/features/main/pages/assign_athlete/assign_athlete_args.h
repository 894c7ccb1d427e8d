#pragma once

#include "features/main/models/sensor.h"
#include "features/main/pages/assign_athlete/assign_athlete_cubit.h"

// What the sensors tab hands to the assign-athlete screen: the sensor to assign and the links to
// the main page below it on the route stack.
struct AssignAthleteArgs {
    Sensor sensor;
    AssignAthleteCubit::MainPageLink mainPage;
};
