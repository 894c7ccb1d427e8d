#pragma once

#include "features/main/models/sensor.h"

class MainCubit;
class SensorsCubit;

// What the sensors tab hands to the assign-athlete screen: the sensor to assign and the two state
// holders of the main page, which lie below the screen on the route stack and outlive it.
struct AssignAthleteArgs {
    Sensor sensor;
    SensorsCubit* sensorsCubit = nullptr;
    MainCubit* mainCubit = nullptr;
};
