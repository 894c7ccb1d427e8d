/*
 * Builds SensorRequests from seven callbacks that each hold `made` by reference, so the list must
 * outlive the result.
 */
#pragma once

#include "features/main/pages/sensors/sensor_requests.h"

#include <QStringList>

// Requests that append themselves to `made` as "name:sensor" (e.g. "sync:Tavrick_A1").
inline SensorRequests recordingRequests(QStringList& made)
{
    auto record = [&made](const char* name) {
        // `name` points at a string literal, so keeping the pointer stays valid.
        return [&made, name](const Sensor& sensor) { made << QString::fromLatin1(name) + ':' + sensor.name; };
    };
    return {record("sync"),           record("assign"),          record("unqueue"), record("erase"),
            record("updateFirmware"), record("unassignAthlete"), record("more")};
}
