/*
 * Runs the sensor link. A timer-driven scan on its own single-thread pool publishes the sensors it
 * finds. Each command is checked against quitting and the busy set, claims the device, and runs
 * its worker body on the worker pool. A sync is a generator: it yields progress, awaits the
 * download, and lets the caller's tracker record the file before any separate erase is sent. A
 * SyncRun is shared between the generator, its drop guard and syncRuns_, and records whether the
 * recording was settled. Every worker gets a pointer to quitting_, so beginQuitting reaches
 * running sessions.
 */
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

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFile>
#include <QFutureWatcher>
#include <QPointer>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace
{

// Gives refusals the same "UsbException: " form that a session's protocol failure has.
QString refusalDetails(const QString& message)
{
    return UsbException(message).toString();
}

const QString quittingMessage = QStringLiteral("The app is quitting.");

QString locationText(const UsbDevice& device)
{
    return QStringLiteral("bus %1 address %2").arg(device.busNumber).arg(device.identifier);
}

// Wraps an already known value in a task, so a refused command returns the same type as a run one
// without touching a worker.
template <typename T> QCoro::Task<T> ready(T value)
{
    co_return value;
}

// Runs `body` on the pool; the worker gives its share of the claim back as soon as the body has
// ended, before the caller sees the result.
template <typename Body> auto runClaimed(QThreadPool& pool, std::shared_ptr<BusySensors::Claim> claim, Body body)
{
    return QtConcurrent::run(&pool, [claim = std::move(claim), body = std::move(body)]() mutable {
        // The pool task owns the moved-in claim, and the guard drops it when body returns or
        // throws, before the future completes.
        const auto release = qScopeGuard([&claim] { claim.reset(); });
        return body();
    });
}

// True only for a success that reported data. Failures, progress and empty downloads all give
// false, and this decides both recording and file removal.
bool wroteRecording(const UsbSyncResult& result)
{
    const auto* success = std::get_if<UsbSyncSuccess>(&result);
    return success && success->hasDataAvailable;
}

} // namespace

// One sync's state, shared by the generator, its drop guard, the worker continuation and
// syncRuns_. The settled and recording flags together decide whether the file may still be
// dropped.
struct UsbService::SyncRun {
    UsbDeviceDescription description;
    QString filePath;
    bool eraseAfterSync = false;
    std::shared_ptr<BusySensors::Claim> claim; // the stream's share: download, record, erase
    QFuture<UsbSyncResult> worker;
    bool settled = false;   // the recording was recorded, or dropped, or there was none
    bool recording = false; // its record is being made: only recordAndErase settles it now
};

UsbService::UsbService(AppInfoStore& appInfoStore, FileStorageService& files, Clock& clock, Options options)
    : appInfoStore_(appInfoStore), files_(files), clock_(clock), options_(std::move(options))
{
    // An empty registerUsb falls back to the Linux access layer for the UI thread, every worker
    // and the scan thread.
    if (!options_.registerUsb)
        options_.registerUsb = [] { BrantUsbLinux::registerWith(); };
    workers_.setMaxThreadCount(workerThreads);
    // A single scan thread that never expires, so the per-thread setup in listDevices is not
    // repeated for fresh threads.
    scanner_.setMaxThreadCount(1);
    scanner_.setExpiryTimeout(-1);
    // Without an application instance there is no quit signal, and quitting starts only through
    // beginQuitting or the destructor.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &UsbService::beginQuitting);
}

UsbService::~UsbService()
{
    // Quitting is set before the waits, so running sessions see the stop flag and both pools can
    // drain.
    beginQuitting();
    scanner_.waitForDone();
    workers_.waitForDone();
    // A download that ended after the event loop stopped could not be recorded.
    const QList<std::shared_ptr<SyncRun>> runs = syncRuns_;
    // Iterates over a copy because dropUnrecorded removes each run from syncRuns_.
    for (const std::shared_ptr<SyncRun>& run : runs)
        dropUnrecorded(run);
}

void UsbService::beginQuitting()
{
    // The exchange makes later calls no-ops, so the log line and timer stop happen once.
    if (quitting_.exchange(true))
        return;
    log_.info(QStringLiteral("Quitting: sensor commands end now"));
    if (scanTimer_)
        scanTimer_->stop();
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
    // An existing timer means scanning has already started, so repeated calls return here.
    if (scanTimer_)
        co_return;
    log_.fine(QStringLiteral("Start scanning ..."));
    isScanning_ = true;
    emit scanningChanged(true);
    scanTimer_ = clock_.createTimer(this);
    connect(scanTimer_, &ClockTimer::timeout, this, &UsbService::scanTick);
    scanTimer_->start(scanInterval, true);
    // The first scan runs now rather than after the first interval.
    scanTick();
}

void UsbService::scanTick()
{
    if (quitting_)
        return;
    // A tick that arrives while a scan is in flight is dropped, not queued.
    if (scanRunning_) {
        log_.fine(QStringLiteral("Scan skipped: the previous one still runs"));
        return;
    }
    scanRunning_ = true;
    auto* watcher = new QFutureWatcher<ScanOutcome>(this);
    // The handler is connected with the service as context, so it runs on the service's thread,
    // where scanRunning_ and the signal are touched.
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
    watcher->setFuture(QtConcurrent::run(
        &scanner_, [registerUsb = options_.registerUsb, owner = this] { return listDevices(registerUsb, owner); }));
}

UsbService::ScanOutcome UsbService::listDevices(const std::function<void()>& registerUsb, const void* owner)
{
    // The scan thread talks USB through its own access layer, set up once per service.
    thread_local const void* readyFor = nullptr;
    try {
        // readyFor is per thread and keyed by service, so setup runs on a thread's first scan for
        // this service and is skipped after.
        if (readyFor != owner) {
            registerUsb();
            BrantUsb::init();
            readyFor = owner;
        }
        return {
            BrantUsb::getDevicesWithDescription(UsbCommandSession::sensorVendorId, UsbCommandSession::sensorProductId),
            nullptr};
    } catch (...) {
        // Exceptions return to the UI thread as an exception_ptr inside the outcome, not through
        // the future.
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
            // Warns only for a location that was not already unreadable in the previous scan. A
            // sensor unreadable in three scans in a row logs one warning.
            if (!unreadableSensorsWarned_.contains(location))
                log_.warning(QStringLiteral("Found a sensor without a readable product string at %1; its device "
                                            "file is probably not accessible (missing udev rule for 1915:5203?)")
                                 .arg(location));
            continue;
        }
        sensors << description;
        results << UsbScanResult{*description.product, description};
    }
    // Replacing the set keeps only the locations that are still unreadable. A sensor that vanishes
    // and comes back is warned about again.
    unreadableSensorsWarned_ = unreadable;
    // Skips building the device list text when fine logging is off.
    if (log_.isLoggable(LogLevel::fine))
        log_.fine(QStringLiteral("Found %1 Tavrick devices: %2").arg(sensors.size()).arg(TextForm::of(sensors)));
    return results;
}

std::optional<QString> UsbService::refusal(const QString& command, const UsbDevice& device)
{
    // Quitting wins over busy: while quitting, every command gets the quitting message, even on an
    // idle sensor.
    const QString message = quitting_ ? quittingMessage : BusySensors::busyMessage;
    if (!quitting_ && !busy_.isBusy(device))
        return std::nullopt;
    log_.warning(QStringLiteral("%1 refused at %2: ").arg(command, locationText(device)) + message);
    return refusalDetails(message);
}

QCoro::AsyncGenerator<UsbSyncResult> UsbService::sync(const UsbDeviceDescription& description, const QString& filePath,
                                                      RecordingTracker track)
{
    auto run = std::make_shared<SyncRun>();
    run->description = description;
    run->filePath = filePath;
    // Read when the sync starts, so a later change of the preference does not affect this run.
    run->eraseAfterSync = appInfoStore_.eraseSensorData();
    if (!refusal(QStringLiteral("Sync"), description.device)) {
        run->claim = busy_.tryClaim(description.device);
        // The body captures values only. stop points at quitting_, which outlives the worker
        // because the destructor waits for the pool.
        run->worker = runClaimed(workers_, run->claim, [=, registerUsb = options_.registerUsb, stop = &quitting_] {
            return UsbCommandWorkers::sync(description, filePath, registerUsb, stop);
        });
        // Listed so that the destructor can drop the file if the download ends after the event
        // loop stops.
        syncRuns_ << run;
    } else {
        // A refused run is settled from the start, so its drop guard removes nothing.
        run->settled = true;
    }
    // Dropped before the end, even unread: a recording the worker still puts in place is
    // removed, for nothing records it.
    QScopeGuard<std::function<void()>> drop([self = QPointer<UsbService>(this), run] {
        if (self)
            self->dropUnrecorded(run);
    });
    return syncEvents(std::move(run), std::move(track), std::move(drop));
}

// `drop` is a parameter: it lives exactly as long as the generator object.
QCoro::AsyncGenerator<UsbSyncResult> UsbService::syncEvents(std::shared_ptr<SyncRun> run, RecordingTracker track,
                                                            QScopeGuard<std::function<void()>> /*drop*/)
{
    const QPointer<UsbService> self(this);
    // Only named values are yielded: GCC may end a yielded temporary before the consumer reads it.
    UsbSyncResult event = UsbSyncProgress{10, 100};
    co_yield event;
    // No claim means the sync was refused; the reason comes from quitting_ as it is at this point.
    if (!run->claim) {
        event = UsbSyncFailure{QStringLiteral("Sync failure"),
                               refusalDetails(quitting_ ? quittingMessage : BusySensors::busyMessage)};
    } else {
        // Named: GCC mishandles temporaries that live across a suspension.
        QCoro::Task<UsbSyncResult> finishing = recordAndErase(run, std::move(track));
        event = co_await finishing;
        // If the service was destroyed while waiting, the second event is not yielded and the
        // generator just ends.
        if (!self)
            co_return;
    }
    co_yield event;
}

QCoro::Task<UsbSyncResult> UsbService::recordAndErase(std::shared_ptr<SyncRun> run, RecordingTracker track)
{
    const QPointer<UsbService> self(this);
    const QFuture<UsbSyncResult> worker = run->worker;
    UsbSyncResult event = co_await qCoro(worker).waitForFinished();
    // A run already settled by dropUnrecorded while the download ran returns its event with no
    // recording and no erase.
    if (!self || run->settled)
        co_return event;
    // Only a download that wrote data is tracked. With no tracker, the file stays untracked and
    // the erase may still follow.
    if (wroteRecording(event) && track) {
        std::exception_ptr failure;
        // While this flag is set, dropUnrecorded leaves the run alone, so the file is not removed
        // while the tracker works on it.
        run->recording = true;
        try {
            // Named: GCC mishandles temporaries that live across a suspension.
            QCoro::Task<> tracking = track();
            co_await tracking;
        } catch (...) {
            failure = std::current_exception();
        }
        run->recording = false;
        if (!self)
            co_return event;
        // A failed tracker drops the run, which removes the file, and turns the event into a
        // failure. wroteRecording is then false, so no erase is sent.
        if (failure) {
            const QString error = CrashRules::describe(failure);
            log_.warning(QStringLiteral("The recording could not be recorded and stays on the sensor: ") + error);
            dropUnrecorded(run);
            event = UsbSyncFailure{QStringLiteral("Sync failure"),
                                   error + QStringLiteral("\n\n") + CrashRules::currentStackTrace()};
        }
    }
    if (wroteRecording(event)) {
        // Settled before the erase, so neither the drop guard nor the destructor can remove the
        // now recorded file.
        run->settled = true;
        syncRuns_.removeOne(run);
        if (quitting_) {
            log_.warning(QStringLiteral("Not erasing data: the app is quitting"));
        } else if (!run->eraseAfterSync) {
            log_.warning(QStringLiteral("Not erasing data due to dev setting"));
        } else {
            // The erase reuses the run's claim, so the sensor stays claimed from download through
            // erase. The worker only logs erase failures, so the event stays a success.
            const QFuture<void> erased =
                runClaimed(workers_, run->claim,
                           [description = run->description, registerUsb = options_.registerUsb, stop = &quitting_] {
                               UsbCommandWorkers::eraseAfterSync(description, registerUsb, stop);
                           });
            co_await qCoro(erased).waitForFinished();
            if (!self)
                co_return event;
        }
    }
    run->settled = true;
    // Releasing the stream's share frees the sensor once no worker still holds one. Failures and
    // empty downloads end here too.
    run->claim.reset();
    if (self)
        syncRuns_.removeOne(run);
    co_return event;
}

void UsbService::dropUnrecorded(const std::shared_ptr<SyncRun>& run)
{
    // A settled run is skipped, and so is one whose record is being made. The file is therefore
    // removed at most once, and never while the tracker works on it.
    if (run->settled || run->recording)
        return;
    run->settled = true;
    syncRuns_.removeOne(run);
    const auto removeFile = [filePath = run->filePath, log = log_](const UsbSyncResult& result) {
        // The file is removed only when the worker reported data; after a failed or empty
        // download, nothing at filePath is touched.
        if (wroteRecording(result) && QFile::remove(filePath))
            log.warning(QStringLiteral("Removed the unrecorded recording file ") + filePath +
                        QStringLiteral("; the sensor keeps the recording"));
    };
    // A finished worker is handled at once; otherwise the removal waits for its result, run on the
    // service's thread.
    if (run->worker.isFinished())
        removeFile(run->worker.result());
    else
        run->worker.then(this, removeFile);
}

template <typename T, typename Body, typename Refused>
QCoro::Task<T> UsbService::inWorker(const UsbDevice& device, const QString& command, Refused refused, Body body)
{
    // A refused command never reaches the pool, and its result comes from refused(details).
    if (const std::optional<QString> details = refusal(command, device))
        return ready<T>(refused(*details));
    // The claim from tryClaim goes straight into the worker task and is released when the body
    // ends.
    return qCoro(runClaimed(workers_, busy_.tryClaim(device), std::move(body))).waitForFinished();
}

QCoro::Task<bool> UsbService::erase(const UsbDeviceDescription& description)
{
    // A refused erase yields false, the same as a failed one.
    return inWorker<bool>(
        description.device, QStringLiteral("Erase"), [](const QString&) { return false; },
        [description, registerUsb = options_.registerUsb, stop = &quitting_] {
            return UsbCommandWorkers::erase(description, registerUsb, stop);
        });
}

QCoro::Task<std::optional<QString>> UsbService::getFirmwareVersion(const UsbDeviceDescription& description)
{
    // A refused read and a failed read both give nullopt.
    return inWorker<std::optional<QString>>(
        description.device, QStringLiteral("Firmware version"), [](const QString&) { return std::optional<QString>(); },
        [description, registerUsb = options_.registerUsb, stop = &quitting_] {
            return UsbCommandWorkers::firmwareVersion(description, registerUsb, stop);
        });
}

QCoro::Task<UsbUpdateFirmwareResult> UsbService::updateFirmware(const UsbDeviceDescription& description,
                                                                const QString& packagePath)
{
    const auto refused = [](const QString& details) -> UsbUpdateFirmwareResult {
        return UsbUpdateFirmwareFailure{std::nullopt, details};
    };
    // Checked before the tool is copied from the assets, so a refused update writes no file.
    if (const std::optional<QString> details = refusal(QStringLiteral("Firmware update"), description.device))
        return ready(refused(*details));
    QString toolPath;
    try {
        // Runs on the calling thread before any claim. A failure comes back as an update result
        // rather than being thrown.
        toolPath = files_.saveFileFromAssets(BuildSettings::firmwareToolAssetPath());
    } catch (...) {
        const QString error = CrashRules::describe(std::current_exception());
        log_.warning(QStringLiteral("Cannot prepare the firmware tool: ") + error);
        return ready<UsbUpdateFirmwareResult>(
            UsbUpdateFirmwareFailure{std::nullopt, error + QStringLiteral("\n\n") + CrashRules::currentStackTrace()});
    }
    // Raised before the worker is queued, and lowered by the body's guard when the update ends.
    ++firmwareUpdates_;
    return inWorker<UsbUpdateFirmwareResult>(
        description.device, QStringLiteral("Firmware update"), refused,
        [description, toolPath, packagePath, limits = options_.toolLimits, registerUsb = options_.registerUsb,
         stop = &quitting_, running = &firmwareUpdates_] {
            const auto done = qScopeGuard([running] { --*running; });
            return UsbCommandWorkers::updateFirmware(description, toolPath, packagePath, limits, registerUsb, stop);
        });
}
