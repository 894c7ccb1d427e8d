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

#include <functional>
#include <memory>
#include <optional>

class UsbService;

// The sensor link as the rest of the app sees it: every operation forwards to the UsbService it
// owns, translating the USB records into the device-independent ScanResult and SyncResult. UI
// thread; one instance in the service registry, initialised by the start-up screen.
class ProtocolService final : public QObject
{
    Q_OBJECT
public:
    explicit ProtocolService(std::unique_ptr<UsbService> usbService);
    ~ProtocolService() override;

    QCoro::Task<> init();
    QCoro::Task<> startScan();
    bool isScanning() const;

    // Called once the verified recording is in its file, before any erase, and awaited until the
    // recording is recorded on disk; failing keeps the recording on the sensor and fails the sync
    // (see UsbService::sync).
    using RecordingTracker = std::function<QCoro::Task<>()>;

    // Progress 10 of 100, then success or failure ("Sync failure" with the USB failure's details).
    QCoro::AsyncGenerator<SyncResult> sync(const UsbDeviceDescription& device, const QString& filePath,
                                           RecordingTracker track = {});
    QCoro::Task<bool> erase(const UsbDeviceDescription& device);
    QCoro::Task<std::optional<QString>> getFirmwareVersion(const UsbDeviceDescription& device);
    QCoro::Task<UsbUpdateFirmwareResult> updateFirmware(const UsbDeviceDescription& device, const QString& packagePath);

    // Quitting the app: no sensor command starts any more, no erase is sent, running downloads
    // stop at their next read and a running firmware tool is killed, so that the process can end
    // within seconds. Done on QCoreApplication::aboutToQuit too; the host may call it earlier
    // (e.g. when its last window closes).
    void beginQuitting();
    bool isQuitting() const;
    // True while a firmware update runs on some sensor: quitting now would interrupt it.
    bool isUpdatingFirmware() const;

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
