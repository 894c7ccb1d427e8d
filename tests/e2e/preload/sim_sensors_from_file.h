#pragma once

#include "support/sim_sensor.h"
#include "support/sim_usb_testbed.h"

#include <QString>

#include <list>
#include <memory>

// Simulated sensors described by a JSON file, on an emulated USB bus inside the process that
// loads this library (under umockdev-wrapper). The file is a list of sensors:
//   [{"product": "Tavrick_A1B2", "serial": "D2C4A1B2", "address": 7, "firmware": "1.2.3",
//     "recording": "/path/of/recording.bin" | "generatedRecordingBytes": 4096,
//     "stallAfterBytes": 1024, "unplugAfterBytes": 2048}]
// A sensor with "unplugAfterBytes" is pulled out once it has sent that many bytes: its transfers
// fail and the next scans no longer find it.
// Every command byte a sensor receives is appended to `commandLog` as "<product> <hex byte>".
class SimSensorsFromFile final
{
public:
    SimSensorsFromFile(const QString& sensorsFile, const QString& commandLog);

private:
    SimUsbTestbed testbed_;
    std::list<SimSensor> sensors_;
};
