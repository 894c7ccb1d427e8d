#pragma once

#include "services/custom/busy_sensors.h"
#include "services/custom/firmware_update_tool.h"
#include "services/custom/usb_access/usb_device_description.h"
#include "services/custom/usb_scan_result.h"
#include "services/custom/usb_sync_result.h"
#include "services/custom/usb_update_firmware_result.h"
#include "services/generic/logger.h"

#include <QList>
#include <QObject>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppInfoStore;
class ClockTimer;
class Clock;
class FileStorageService;

struct UsbServiceOptions {
    // Registers the calling thread's USB access layer (libusb when empty); tests put a fake here.
    std::function<void()> registerUsb;
    FirmwareToolLimits toolLimits = {};
};

// The sensor link over USB. It lists the attached sensors at once and then every 5 s (through the
// injected clock) on a scan thread of its own and publishes each list on the UI thread; each
// sensor command (download, erase, firmware version, firmware update) runs in a worker of its own
// on a dedicated thread pool, with plain values in and out. Owned by ProtocolService.
class UsbService final : public QObject
{
    Q_OBJECT
public:
    using Options = UsbServiceOptions;
    static constexpr int workerThreads = 16; // the four queues allow 5 + 5 + 1 + 5 commands
    static constexpr std::chrono::seconds scanInterval{5};

    // `files` gives the firmware tool when a firmware update is prepared.
    UsbService(AppInfoStore& appInfoStore, FileStorageService& files, Clock& clock, Options options = {});
    ~UsbService() override;

    // Registers the USB access layer of the UI thread and initialises libusb. Throws when libusb
    // cannot be loaded, and when called a second time.
    QCoro::Task<> init();
    // Scans at once and then every 5 s, for good (a tick is skipped while the previous scan still
    // runs); a second call changes nothing.
    QCoro::Task<> startScan();
    bool isScanning() const { return isScanning_; }

    // Called on the UI thread once a download's verified recording is in its file, before any
    // erase: records the file (e.g. saves its upload record) and completes once that record is on
    // disk. Failing keeps the recording on the sensor, removes the file and fails the sync.
    using RecordingTracker = std::function<QCoro::Task<>()>;

    // Progress 10 of 100, then success or failure. The erase-after-sync preference is read now;
    // the erase is a command of its own, sent only after `track` has recorded the file. The
    // sensor stays claimed until its download and erase are over, even when the caller stops
    // listening; a recording nobody listened for is removed.
    QCoro::AsyncGenerator<UsbSyncResult> sync(const UsbDeviceDescription& description, const QString& filePath,
                                              RecordingTracker track = {});
    QCoro::Task<bool> erase(const UsbDeviceDescription& description);
    QCoro::Task<std::optional<QString>> getFirmwareVersion(const UsbDeviceDescription& description);
    QCoro::Task<UsbUpdateFirmwareResult> updateFirmware(const UsbDeviceDescription& description,
                                                        const QString& packagePath);

    // From now on no command starts, no erase is sent, a running download or read ends within a
    // fraction of a second and a running firmware tool is killed; for good. Also done on
    // QCoreApplication::aboutToQuit and when the service is destroyed.
    void beginQuitting();
    bool isQuitting() const { return quitting_.load(); }
    // True while a firmware update runs on some sensor (its mode switch or the external tool).
    bool isUpdatingFirmware() const { return firmwareUpdates_.load() > 0; }

signals:
    void scanningChanged(bool isScanning);
    // Every scan, also an empty list and one equal to the last.
    void scanResultsPublished(const QList<UsbScanResult>& results);

private:
    struct ScanOutcome {
        QList<UsbDeviceDescription> devices;
        std::exception_ptr error;
    };
    void scanTick();
    // On the scan thread.
    static ScanOutcome listDevices(const std::function<void()>& registerUsb, const void* owner);
    QList<UsbScanResult> sensorsOf(const QList<UsbDeviceDescription>& devices);
    struct SyncRun;
    QCoro::AsyncGenerator<UsbSyncResult> syncEvents(std::shared_ptr<SyncRun> run, RecordingTracker track,
                                                    QScopeGuard<std::function<void()>> drop);
    QCoro::Task<UsbSyncResult> recordAndErase(std::shared_ptr<SyncRun> run, RecordingTracker track);
    void dropUnrecorded(const std::shared_ptr<SyncRun>& run);
    // Why no command may start on the device now (quitting, busy), or nothing; logs the refusal.
    std::optional<QString> refusal(const QString& command, const UsbDevice& device);
    // Runs `body` on a worker while the device is claimed; `refused(details)` when it may not.
    template <typename T, typename Body, typename Refused>
    QCoro::Task<T> inWorker(const UsbDevice& device, const QString& command, Refused refused, Body body);

    AppInfoStore& appInfoStore_;
    FileStorageService& files_;
    Clock& clock_;
    Options options_;
    Logger log_{QStringLiteral("UsbService")};
    QThreadPool workers_;
    // Listing opens and reads every sensor, which can take long: never on the UI thread.
    QThreadPool scanner_;
    bool scanRunning_ = false;
    BusySensors busy_;
    bool initialised_ = false;
    bool isScanning_ = false;
    ClockTimer* scanTimer_ = nullptr;
    QSet<QString> unreadableSensorsWarned_;
    std::atomic<bool> quitting_ = false;
    std::atomic<int> firmwareUpdates_ = 0;
    // Downloads whose recording is not yet recorded or dropped.
    QList<std::shared_ptr<SyncRun>> syncRuns_;
};
