#pragma once

#include "services/custom/scan_result.h"
#include "services/custom/sync_result.h"
#include "services/custom/usb_scan_result.h"
#include "services/custom/usb_sync_result.h"
#include "services/custom/usb_update_firmware_result.h"

#include <QList>
#include <QObject>

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class UsbService;

// The sensor link as the rest of the app sees it: every operation forwards to the UsbService it
// owns, translating the USB records into the device-independent ScanResult and SyncResult. UI
// thread; one instance in the service registry, initialised by the start-up screen.
class ProtocolService final : public QObject {
    Q_OBJECT
public:
    explicit ProtocolService(std::unique_ptr<UsbService> usbService);
    ~ProtocolService() override;

    QCoro::Task<> init();
    QCoro::Task<> startScan();
    bool isScanning() const;

    // Progress 10 of 100, then success or failure ("Sync failure" with the USB failure's details).
    QCoro::AsyncGenerator<SyncResult> sync(const UsbDeviceDescription& device, const QString& filePath);
    QCoro::Task<bool> erase(const UsbDeviceDescription& device);
    QCoro::Task<std::optional<QString>> getFirmwareVersion(const UsbDeviceDescription& device);
    QCoro::Task<UsbUpdateFirmwareResult> updateFirmware(const UsbDeviceDescription& device,
                                                        const QString& packagePath);

    UsbService& usbService() { return *usbService_; }

    static QList<ScanResult> toScanResults(const QList<UsbScanResult>& results);
    static SyncResult toSyncResult(const UsbSyncResult& result);

signals:
    void scanningChanged(bool isScanning);
    // One list per scan, in the USB service's order.
    void scanResultsPublished(const QList<ScanResult>& results);

private:
    std::unique_ptr<UsbService> usbService_;
};
