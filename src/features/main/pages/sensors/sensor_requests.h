#pragma once

#include "features/main/models/sensor.h"

#include <functional>

// What the sensor cards and the sensor sheet ask of the sensors tab, each for one sensor. The page
// binds them to its state holder.
struct SensorRequests {
    using Request = std::function<void(const Sensor&)>;
    Request sync;
    Request assign;
    Request unqueue;
    Request erase;
    Request updateFirmware;
    Request unassignAthlete;
    Request more;
};
