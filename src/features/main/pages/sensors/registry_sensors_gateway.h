/*
 * Declares the gateway that binds the sensors tab's abstract SensorsGateway to the app. It keeps
 * the registry for per-call lookups and the ProtocolService resolved once in the constructor.
 */
#pragma once

#include "features/main/pages/sensors/sensors_gateway.h"

class ServiceRegistry;
class ProtocolService;

// The sensors tab's gateway in the app: ProtocolService, SyncUpload, DeleteAssignment and
// AutoUpdateService from the service registry.
class RegistrySensorsGateway final : public SensorsGateway
{
    Q_OBJECT
public:
    explicit RegistrySensorsGateway(ServiceRegistry& registry, QObject* parent = nullptr);

    QCoro::Task<> startScan() override;
    bool isScanning() const override;
    QCoro::Task<std::optional<QString>> getFirmwareVersion(UsbDeviceDescription device) override;
    QCoro::Task<bool> erase(UsbDeviceDescription device) override;
    QCoro::Task<UsbUpdateFirmwareResult> updateFirmware(UsbDeviceDescription device, QString packagePath) override;
    QCoro::AsyncGenerator<SyncUploadResult> syncUpload(Sensor sensor) override;
    QCoro::Task<> deleteAssignment(QString sensorName) override;
    QCoro::Task<bool> isNewerVersionPublished() override;
    QCoro::Task<> checkForUpdates() override;

private:
    // Used for lookups on every call, so the registry must outlive the gateway.
    ServiceRegistry& registry_;
    // Resolved once at construction; the constructor connects its scan signals here.
    ProtocolService& protocol_;
};
