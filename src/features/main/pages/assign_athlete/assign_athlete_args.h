#pragma once

#include "features/main/models/sensor.h"

class MainCubit;
class SensorsCubit;

// The argument of the assign-athlete route: the sensor to assign and the two state holders of
// the main page that the screen tells about the result. The main route owns both holders and
// outlives the assign-athlete route on top of it.
struct AssignAthleteArgs {
    Sensor sensor;
    SensorsCubit* sensorsCubit = nullptr;
    MainCubit* mainCubit = nullptr;
};
