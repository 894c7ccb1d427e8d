#pragma once

#include "features/main/models/sensor.h"
#include "features/main/usecases/sync_upload_result.h"
#include "services/custom/scan_result.h"
#include "services/custom/usb_update_firmware_result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <optional>

// What the sensors tab asks of the world outside its own state: the sensor link, the sync and
// assignment use cases and the self-updater. The app forwards to the registry's
// services (RegistrySensorsGateway); tests answer when they choose. UI thread only.
class SensorsGateway : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts the sensor link's scanning (every 5 s from then on).
    virtual QCoro::Task<> startScan() = 0;
    virtual bool isScanning() const = 0;
    virtual QCoro::Task<std::optional<QString>> getFirmwareVersion(UsbDeviceDescription device) = 0;
    virtual QCoro::Task<bool> erase(UsbDeviceDescription device) = 0;
    virtual QCoro::Task<UsbUpdateFirmwareResult> updateFirmware(UsbDeviceDescription device, QString packagePath) = 0;
    // Downloads the sensor's recording and records its upload; one result per download event.
    virtual QCoro::AsyncGenerator<SyncUploadResult> syncUpload(Sensor sensor) = 0;
    virtual QCoro::Task<> deleteAssignment(QString sensorName) = 0;
    // Whether the self-updater's feed offers a newer release now (false when it cannot be read):
    // the banner asks the same source that its Update button's check answers from.
    virtual QCoro::Task<bool> isNewerVersionPublished() = 0;
    virtual QCoro::Task<> checkForUpdates() = 0;

signals:
    void scanningChanged(bool isScanning);
    void scanResultsPublished(const QList<ScanResult>& results);
};
