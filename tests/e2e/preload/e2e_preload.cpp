#include "accessible_driver.h"
#include "sim_sensors_from_file.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

// Loaded into the unchanged app by the end-to-end tests (LD_PRELOAD, under umockdev-wrapper):
// builds the simulated sensors of TAVRICK_E2E_SENSORS before anything opens USB, and starts the
// accessible-name driver on TAVRICK_E2E_DRIVER_SOCKET once the application object exists.
namespace
{

void startDriver()
{
    const QString socket = qEnvironmentVariable("TAVRICK_E2E_DRIVER_SOCKET");
    if (!socket.isEmpty())
        new AccessibleDriver(socket, QCoreApplication::instance());
}

} // namespace

// The sensors exist before main(): the app opens USB long after its application object exists.
__attribute__((constructor)) static void buildSimulatedSensors()
{
    const QString file = qEnvironmentVariable("TAVRICK_E2E_SENSORS");
    if (file.isEmpty())
        return;
    try {
        // Lives as long as the process: tearing the emulation down while the app exits would race
        // with its last USB calls.
        new SimSensorsFromFile(file, qEnvironmentVariable("TAVRICK_E2E_SENSOR_LOG"));
        // Programs the app starts (the firmware tool) inherit the preload: they build no sensors.
        qunsetenv("TAVRICK_E2E_SENSORS");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "simulated sensors: %s\n", error.what());
        std::_Exit(97);
    }
}

Q_COREAPP_STARTUP_FUNCTION(startDriver)
