/*
 * Implements the sensors gateway on the app's services. Scanning, firmware reads, erasing and
 * firmware updates go to the ProtocolService held since construction. Sync, assignment deletion
 * and update checks look up their use case or service in the registry on each call. Scan signals
 * from the protocol are relayed as the gateway's own.
 */
#include "features/main/pages/sensors/registry_sensors_gateway.h"

#include "features/main/usecases/delete_assignment.h"
#include "features/main/usecases/sync_upload.h"
#include "services/custom/protocol_service.h"
#include "services/generic/auto_update_service.h"
#include "start/service_registry.h"

RegistrySensorsGateway::RegistrySensorsGateway(ServiceRegistry& registry, QObject* parent)
    : SensorsGateway(parent), registry_(registry), protocol_(registry.get<ProtocolService>())
{
    // Signal-to-signal connections: listeners of the gateway receive the protocol's scanning
    // changes and scan results directly.
    connect(&protocol_, &ProtocolService::scanningChanged, this, &SensorsGateway::scanningChanged);
    connect(&protocol_, &ProtocolService::scanResultsPublished, this, &SensorsGateway::scanResultsPublished);
}

QCoro::Task<> RegistrySensorsGateway::startScan()
{
    // Returned as is; no frame of this class is involved, unlike the awaited device calls.
    return protocol_.startScan();
}

bool RegistrySensorsGateway::isScanning() const
{
    return protocol_.isScanning();
}

QCoro::Task<std::optional<QString>> RegistrySensorsGateway::getFirmwareVersion(UsbDeviceDescription device)
{
    // Awaited here: the sensor link keeps a reference to the device while it works.
    co_return co_await protocol_.getFirmwareVersion(device);
}

QCoro::Task<bool> RegistrySensorsGateway::erase(UsbDeviceDescription device)
{
    // Awaited inside this coroutine, like getFirmwareVersion, so the device argument lives in this
    // frame until the protocol finishes.
    co_return co_await protocol_.erase(device);
}

QCoro::Task<UsbUpdateFirmwareResult> RegistrySensorsGateway::updateFirmware(UsbDeviceDescription device,
                                                                            QString packagePath)
{
    co_return co_await protocol_.updateFirmware(device, packagePath);
}

QCoro::AsyncGenerator<SyncUploadResult> RegistrySensorsGateway::syncUpload(Sensor sensor)
{
    // Not awaited: SyncUpload's generator goes back to the caller, who drives it.
    return registry_.get<SyncUpload>().call(std::move(sensor));
}

QCoro::Task<> RegistrySensorsGateway::deleteAssignment(QString sensorName)
{
    return registry_.get<DeleteAssignment>().call(std::move(sensorName));
}

QCoro::Task<bool> RegistrySensorsGateway::isNewerVersionPublished()
{
    // Only whether a newer release exists matters; the release item itself is dropped.
    const std::optional<AppcastItem> release = co_await registry_.get<AutoUpdateService>().newerRelease();
    co_return release.has_value();
}

QCoro::Task<> RegistrySensorsGateway::checkForUpdates()
{
    return registry_.get<AutoUpdateService>().checkForUpdates();
}
