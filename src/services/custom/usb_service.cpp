#include "services/custom/usb_service.h"

#include "features/common/data/local/app_info_store.h"
#include "features/common/utils/text_form.h"
#include "services/custom/usb_access/brant_usb.h"
#include "services/custom/usb_access/brant_usb_linux.h"
#include "services/custom/usb_command_session.h"
#include "services/custom/usb_command_workers.h"
#include "services/custom/usb_exception.h"
#include "services/generic/clock.h"
#include "services/generic/crash/crash_rules.h"
#include "services/generic/crash/error_hooks.h"
#include "services/generic/file_storage_service.h"
#include "start/build_settings.h"
#include "start/service_registry.h"

#include <QCoroFuture>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace {

QString busyDetails() { return UsbException(BusySensors::busyMessage).toString(); }

QString locationText(const UsbDevice& device)
{
    return QStringLiteral("bus %1 address %2").arg(device.busNumber).arg(device.identifier);
}

QCoro::AsyncGenerator<UsbSyncResult> syncEvents(QFuture<UsbSyncResult> worker,
                                                std::optional<BusySensors::Claim> claim)
{
    // Held in the body, not as a parameter: parameters live as long as the generator object.
    std::optional<BusySensors::Claim> held = std::move(claim);
    // Only named values are yielded: GCC may end a yielded temporary before the consumer reads it.
    UsbSyncResult event = UsbSyncProgress{10, 100};
    co_yield event;
    if (!held)
        event = UsbSyncFailure{QStringLiteral("Sync failure"), busyDetails()};
    else
        event = co_await qCoro(worker).waitForFinished();
    held.reset();
    co_yield event;
}

template <typename T>
QCoro::Task<T> ready(T value)
{
    co_return value;
}

// The claim is held until the worker has ended. Parameters live as long as the Task object,
// so it moves into a local, which ends with the body.
template <typename T>
QCoro::Task<T> awaitWorker(QFuture<T> worker, BusySensors::Claim claim)
{
    const BusySensors::Claim held = std::move(claim);
    co_return co_await worker;
}

} // namespace

UsbService::UsbService(AppInfoStore& appInfoStore, ServiceRegistry& registry, Options options)
    : appInfoStore_(appInfoStore), registry_(registry), options_(std::move(options))
{
    if (!options_.registerUsb)
        options_.registerUsb = [] { BrantUsbLinux::registerWith(); };
    workers_.setMaxThreadCount(workerThreads);
    scanner_.setMaxThreadCount(1);
    scanner_.setExpiryTimeout(-1);
}

UsbService::~UsbService()
{
    scanner_.waitForDone();
    workers_.waitForDone();
}

QCoro::Task<> UsbService::init()
{
    if (initialised_)
        throw std::logic_error("UsbService is already initialised");
    options_.registerUsb();
    log_.fine(QStringLiteral("Successful init: ") + TextForm::of(BrantUsb::init()));
    initialised_ = true;
    co_return;
}

QCoro::Task<> UsbService::startScan()
{
    if (!initialised_)
        throw std::logic_error("UsbService is not initialised");
    if (scanTimer_)
        co_return;
    log_.fine(QStringLiteral("Start scanning ..."));
    isScanning_ = true;
    emit scanningChanged(true);
    scanTimer_ = registry_.clock().createTimer(this);
    connect(scanTimer_, &ClockTimer::timeout, this, &UsbService::scanTick);
    scanTimer_->start(scanInterval, true);
    scanTick();
}

void UsbService::scanTick()
{
    if (scanRunning_) {
        log_.fine(QStringLiteral("Scan skipped: the previous one still runs"));
        return;
    }
    scanRunning_ = true;
    auto* watcher = new QFutureWatcher<ScanOutcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        scanRunning_ = false;
        const ScanOutcome outcome = watcher->result();
        // A failed scan goes to the crash hooks; the next one runs as usual.
        try {
            if (outcome.error)
                std::rethrow_exception(outcome.error);
            emit scanResultsPublished(sensorsOf(outcome.devices));
        } catch (...) {
            ErrorHooks::handleAppError(std::current_exception());
        }
    });
    watcher->setFuture(QtConcurrent::run(&scanner_, [registerUsb = options_.registerUsb, owner = this] {
        return listDevices(registerUsb, owner);
    }));
}

UsbService::ScanOutcome UsbService::listDevices(const std::function<void()>& registerUsb, const void* owner)
{
    // The scan thread talks USB through its own access layer, set up once per service.
    thread_local const void* readyFor = nullptr;
    try {
        if (readyFor != owner) {
            registerUsb();
            BrantUsb::init();
            readyFor = owner;
        }
        return {BrantUsb::getDevicesWithDescription(UsbCommandSession::sensorVendorId,
                                                    UsbCommandSession::sensorProductId),
                nullptr};
    } catch (...) {
        return {{}, std::current_exception()};
    }
}

QList<UsbScanResult> UsbService::sensorsOf(const QList<UsbDeviceDescription>& devices)
{
    QList<UsbDeviceDescription> sensors;
    QList<UsbScanResult> results;
    QSet<QString> unreadable;
    for (const UsbDeviceDescription& description : devices) {
        const UsbDevice& device = description.device;
        if (device.vendorId != UsbCommandSession::sensorVendorId ||
            device.productId != UsbCommandSession::sensorProductId)
            continue;
        if (!description.product) {
            const QString location = locationText(device);
            unreadable.insert(location);
            if (!unreadableSensorsWarned_.contains(location))
                log_.warning(QStringLiteral("Found a sensor without a readable product string at %1; its device "
                                            "file is probably not accessible (missing udev rule for 1915:5203?)")
                                 .arg(location));
            continue;
        }
        sensors << description;
        results << UsbScanResult{*description.product, description};
    }
    unreadableSensorsWarned_ = unreadable;
    if (log_.isLoggable(LogLevel::fine))
        log_.fine(QStringLiteral("Found %1 Tavrick devices: %2").arg(sensors.size()).arg(TextForm::of(sensors)));
    return results;
}

QCoro::AsyncGenerator<UsbSyncResult> UsbService::sync(const UsbDeviceDescription& description,
                                                      const QString& filePath)
{
    const bool eraseAfterSync = appInfoStore_.eraseSensorData();
    auto claim = busy_.tryClaim(description.device);
    QFuture<UsbSyncResult> worker;
    if (claim) {
        worker = QtConcurrent::run(&workers_, [=, registerUsb = options_.registerUsb] {
            return UsbCommandWorkers::sync(description, filePath, eraseAfterSync, registerUsb);
        });
    } else {
        log_.warning(QStringLiteral("Sync refused: ") + BusySensors::busyMessage);
    }
    return syncEvents(std::move(worker), std::move(claim));
}

template <typename T, typename Body>
QCoro::Task<T> UsbService::inWorker(const UsbDevice& device, T busyResult, Body body)
{
    auto claim = busy_.tryClaim(device);
    if (!claim) {
        log_.warning(QStringLiteral("Command refused at %1: ").arg(locationText(device)) + BusySensors::busyMessage);
        return ready(std::move(busyResult));
    }
    return awaitWorker<T>(QtConcurrent::run(&workers_, std::move(body)), std::move(*claim));
}

QCoro::Task<bool> UsbService::erase(const UsbDeviceDescription& description)
{
    return inWorker(description.device, false, [description, registerUsb = options_.registerUsb] {
        return UsbCommandWorkers::erase(description, registerUsb);
    });
}

QCoro::Task<std::optional<QString>> UsbService::getFirmwareVersion(const UsbDeviceDescription& description)
{
    return inWorker(description.device, std::optional<QString>(), [description, registerUsb = options_.registerUsb] {
        return UsbCommandWorkers::firmwareVersion(description, registerUsb);
    });
}

QCoro::Task<UsbUpdateFirmwareResult> UsbService::updateFirmware(const UsbDeviceDescription& description,
                                                                const QString& packagePath)
{
    QString toolPath;
    try {
        toolPath = registry_.get<FileStorageService>().saveFileFromAssets(BuildSettings::firmwareToolAssetPath());
    } catch (...) {
        const QString error = CrashRules::describe(std::current_exception());
        log_.warning(QStringLiteral("Cannot prepare the firmware tool: ") + error);
        return ready<UsbUpdateFirmwareResult>(
            UsbUpdateFirmwareFailure{std::nullopt, error + QStringLiteral("\n\n") + CrashRules::currentStackTrace()});
    }
    return inWorker<UsbUpdateFirmwareResult>(
        description.device, UsbUpdateFirmwareFailure{std::nullopt, busyDetails()},
        [description, toolPath, packagePath, limits = options_.toolLimits, registerUsb = options_.registerUsb] {
            return UsbCommandWorkers::updateFirmware(description, toolPath, packagePath, limits, registerUsb);
        });
}
