#include "features/main/pages/sensors/sensors_cubit.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "features/common/data/local/app_info_store.h"
#include "features/common/utils/text_form.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/utils/is_firmware_version_higher.h"
#include "features/main/pages/assign_athlete/assign_athlete_args.h"
#include "features/main/pages/sensors/sensor_lists.h"
#include "services/generic/clock.h"
#include "services/generic/crash/crash_rules.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/file_storage_service.h"

#include <QPointer>
#include <QSet>

using namespace ActionStatusCase;

SensorsCubit::SensorsCubit(Services services, QObject* parent)
    : Cubit<SensorsState>(initialState(services), parent), store_(services.localStore), files_(services.files),
      appInfo_(services.appInfo), navigator_(services.navigator), messenger_(services.messenger),
      crash_(services.crash), clock_(services.clock), refreshAthletes_(std::move(services.refreshAthletes)),
      gateway_(std::move(services.gateway)), overlays_(std::move(services.overlays)),
      initialScanTimer_(clock_.createTimer(this)), inactivityTimer_(clock_.createTimer(this))
{
    const std::optional<QString> storedActivity = store_.currentActivity();
    if (!state().currentActivity.isEmpty() && storedActivity != state().currentActivity) {
        log_.info(QStringLiteral("Could not find current activity in list so we use the first one"));
        try {
            store_.saveCurrentActivity(state().currentActivity);
        } catch (const std::exception& error) {
            log_.warning(QString::fromUtf8(error.what()));
        }
    }
    connect(&store_, &LocalStore::assignmentsStream, this, &SensorsCubit::assignmentsUpdated);
    connect(&store_, &LocalStore::firmwareInfoStream, this, [this](const FirmwareInfo& info) {
        log_.fine(QStringLiteral("Firmware info updated: ") + info.toString());
        emitChanged([&info](SensorsState& s) { s.firmwareInfo = info; });
    });
    connect(initialScanTimer_, &ClockTimer::timeout, this,
            [this] { emitChanged([](SensorsState& s) { s.initialScanTimeElapsed = true; }); });
    connect(inactivityTimer_, &ClockTimer::timeout, this, &SensorsCubit::inactivityElapsed);
}

SensorsCubit::~SensorsCubit() = default;

SensorsState SensorsCubit::initialState(const Services& services)
{
    const auto& store = services.localStore;
    const QList<Athlete> athletes = store.getAthletes();
    const QStringList activities = store.getActivities();
    // Without a stored activity (or one no longer offered) the first offered one is taken.
    QString currentActivity = store.currentActivity().value_or(QString());
    if (!activities.isEmpty() && !activities.contains(currentActivity))
        currentActivity = activities.first();
    std::optional<QString> logoPath;
    if (const auto logo = store.getCustomLogoFileName())
        logoPath = services.files.appDocumentsFile(*logo);
    return SensorsState::initial(currentActivity, activities,
                                 SensorLists::assigned(store.getAssignments(), athletes, {}), store.getFirmwareInfo(),
                                 store.currentAutorunAction(), logoPath, SensorLists::allTags(athletes));
}

template <typename Change> void SensorsCubit::emitChanged(Change change)
{
    SensorsState next = state();
    change(next);
    safeEmit(std::move(next));
}

// ---- Scanning and the lists ----

void SensorsCubit::pageStarted()
{
    if (state().currentAutorunAction == AutorunAction::erase) {
        log_.fine(QStringLiteral("Removing erase auto-run action on start ..."));
        autoRunChanged(AutorunAction::none);
    }
    spawn(startScan());
    spawn(showUpdateBannerIfNeeded());
}

void SensorsCubit::scanRequested()
{
    spawn(startScan());
}

QCoro::Task<> SensorsCubit::startScan()
{
    QPointer self(this);
    if (isClosed())
        co_return;
    try {
        if (!subscribedToScans_) {
            subscribedToScans_ = true;
            connect(gateway_.get(), &SensorsGateway::scanResultsPublished, this, &SensorsCubit::onScanResults);
            connect(gateway_.get(), &SensorsGateway::scanningChanged, this, &SensorsCubit::onScanningChanged);
            onScanningChanged(gateway_->isScanning()); // the current value first
        }
        if (scanStarted_ || state().isScanning)
            co_return;
        scanStarted_ = true;
        co_await gateway_->startScan();
        if (!self || isClosed())
            co_return;
        initialScanTimer_->stop();
        initialScanTimer_->start(initialScanGrace, false);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        scanStarted_ = false; // the scan button may try again
        log_.warning(QString::fromUtf8(error.what()));
        messenger_.showErrorSnackBar(AppTexts::scanFailure(), QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> SensorsCubit::showUpdateBannerIfNeeded()
{
    QPointer self(this);
    const int published = co_await gateway_->latestPublishedVersionCode();
    if (!self)
        co_return;
    if (appInfo_.currentVersionCode() < published)
        emitChanged([](SensorsState& s) { s.newVersionAvailable = true; });
}

void SensorsCubit::onScanningChanged(bool isScanning)
{
    log_.info(QStringLiteral("Is scanning: ") + TextForm::of(isScanning));
    emitChanged([isScanning](SensorsState& s) { s.isScanning = isScanning; });
}

void SensorsCubit::onScanResults(const QList<ScanResult>& results)
{
    if (isClosed())
        return;
    // One pass at a time: a list that arrives meanwhile waits, and only the newest one runs next.
    if (passRunning_) {
        pendingScan_ = results;
        return;
    }
    spawn(runScanPasses(results));
}

QCoro::Task<> SensorsCubit::runScanPasses(QList<ScanResult> results)
{
    QPointer self(this);
    passRunning_ = true;
    std::optional<QList<ScanResult>> next = std::move(results);
    while (next && !isClosed()) {
        try {
            co_await scanPass(std::move(*next));
        } catch (const std::exception& error) {
            if (self)
                log_.warning(QString::fromUtf8(error.what()));
        }
        if (!self)
            co_return;
        next = std::exchange(pendingScan_, std::nullopt);
    }
    passRunning_ = false;
}

QCoro::Task<> SensorsCubit::scanPass(QList<ScanResult> results)
{
    QPointer self(this);
    const SensorsState start = state();
    QList<Sensor> live;
    for (const ScanResult& result : results)
        live.append(SensorLists::fromScan(result, start.liveSensors, start.assignedSensors, clock_.now()));

    QStringList newIdle;
    for (const Sensor& sensor : live) {
        if (!SensorLists::firstNamed(start.liveSensors, sensor.name) &&
            std::holds_alternative<Idle>(sensor.actionStatus) && !newIdle.contains(sensor.name))
            newIdle.append(sensor.name);
    }
    QStringList gone;
    for (const Sensor& sensor : start.liveSensors) {
        if (!SensorLists::firstNamed(live, sensor.name) && !gone.contains(sensor.name))
            gone.append(sensor.name);
    }

    QSet<QString> namesRead;
    QList<bool> readHere(live.size(), false);
    for (qsizetype i = 0; i < live.size(); ++i) {
        Sensor& sensor = live[i];
        if (newIdle.contains(sensor.name))
            sensor.newlyConnectedDateTime = clock_.now();
        if (!sensor.firmwareVersion && !namesRead.contains(sensor.name)) {
            namesRead.insert(sensor.name);
            log_.fine(QStringLiteral("Fetching firmware version for ") + sensor.name);
            std::optional<QString> version = co_await readFirmwareVersion(sensor.device, sensor.name);
            if (!self)
                co_return;
            live[i].firmwareVersion = std::move(version);
            readHere[i] = true;
        }
    }
    if (isClosed())
        co_return;

    // Statuses set and versions cleared while the reads ran win over what the pass started with.
    const SensorsState& now = state();
    for (qsizetype i = 0; i < live.size(); ++i) {
        Sensor& sensor = live[i];
        const Sensor* current = SensorLists::firstNamed(now.liveSensors, sensor.name);
        const Sensor* assigned = SensorLists::firstNamed(now.assignedSensors, sensor.name);
        if (current || assigned)
            sensor.actionStatus = current ? current->actionStatus : assigned->actionStatus;
        if (current)
            sensor.newlyConnectedDateTime = current->newlyConnectedDateTime;
        if (!readHere[i] && (current || assigned))
            sensor.firmwareVersion = current && current->firmwareVersion
                                         ? current->firmwareVersion
                                         : (assigned ? assigned->firmwareVersion : std::nullopt);
    }
    const QList<Sensor> assignedList = SensorLists::assignedWithLive(now.assignedSensors, live);
    emitChanged([&](SensorsState& s) {
        s.liveSensors = live;
        s.assignedSensors = assignedList;
    });

    for (const QString& name : newIdle)
        runAutorun(*SensorLists::firstNamed(live, name), assignedList);
    for (const QString& name : gone) {
        const Sensor* assigned = SensorLists::firstNamed(state().assignedSensors, name);
        if (assigned && SensorLists::isFailure(assigned->actionStatus))
            updateStatus(name, Idle{});
    }
}

QCoro::Task<std::optional<QString>> SensorsCubit::readFirmwareVersion(UsbDeviceDescription device, QString name)
{
    SensorsGateway* gateway = gateway_.get();
    auto version = firmwareVersionQueue_.add<std::optional<QString>>(
        [gateway, device] { return gateway->getFirmwareVersion(device); }, name);
    try {
        co_return co_await version;
    } catch (const std::exception& error) {
        // Read again by the next pass, like a read that gave nothing.
        Logger(QStringLiteral("SensorsCubit")).warning(name + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}

void SensorsCubit::athletesUpdated(const QList<Athlete>& athletes)
{
    emitChanged([&athletes](SensorsState& s) { s.allTags = SensorLists::allTags(athletes); });
}

void SensorsCubit::assignmentsUpdated(const QList<Assignment>& assignments)
{
    log_.fine(QStringLiteral("Assignments updated: ") + TextForm::of(assignments));
    const QList<Athlete> athletes = store_.getAthletes();
    emitChanged(
        [&](SensorsState& s) { s.assignedSensors = SensorLists::assigned(assignments, athletes, s.assignedSensors); });
}

void SensorsCubit::customLogoUpdated()
{
    std::optional<QString> path;
    if (const auto logo = store_.getCustomLogoFileName())
        path = files_.appDocumentsFile(*logo);
    emitChanged([&path](SensorsState& s) { s.customLogoPath = path; });
}

void SensorsCubit::activityChanged(const QString& activity)
{
    if (isClosed())
        return;
    emitChanged([&activity](SensorsState& s) { s.currentActivity = activity; });
    store_.saveCurrentActivity(activity);
}

void SensorsCubit::close()
{
    disconnect(&store_, nullptr, this, nullptr);
    disconnect(gateway_.get(), nullptr, this, nullptr);
    initialScanTimer_->stop();
    inactivityTimer_->stop();
    pendingScan_.reset();
    Cubit<SensorsState>::close();
}

// ---- Sensor operations ----

void SensorsCubit::syncRequested(const Sensor& sensor)
{
    queueSync(sensor);
}

void SensorsCubit::eraseRequested(const Sensor& sensor)
{
    queueErase(sensor);
}

void SensorsCubit::updateFirmwareRequested(const Sensor& sensor)
{
    if (std::holds_alternative<QueuedUpdate>(sensor.actionStatus) ||
        std::holds_alternative<InProgressUpdate>(sensor.actionStatus))
        return;
    queueUpdate(sensor);
}

void SensorsCubit::unqueueRequested(const Sensor& sensor)
{
    KXQueue* queue = nullptr;
    if (std::holds_alternative<QueuedSync>(sensor.actionStatus))
        queue = &syncQueue_;
    else if (std::holds_alternative<QueuedErase>(sensor.actionStatus))
        queue = &eraseQueue_;
    else if (std::holds_alternative<QueuedUpdate>(sensor.actionStatus))
        queue = &updateQueue_;
    if (!queue)
        return; // already running or not queued: nothing to withdraw
    queue->remove(sensor.name);
    updateStatus(sensor.name, Idle{});
}

void SensorsCubit::assignRequested(const Sensor& sensor)
{
    log_.fine(QStringLiteral("initial sensor: ") + sensor.toString());
    // The screen tells this tab of the assignment it stored.
    auto toThisTab = [self = QPointer(this)](const Sensor& assigned) {
        if (self)
            self->sensorAssignmentUpdated(assigned);
    };
    navigator_.goToAssignAthlete(AssignAthleteArgs{sensor, {refreshAthletes_, toThisTab}});
}

void SensorsCubit::moreRequested(const Sensor& sensor)
{
    if (SensorLists::isQueued(sensor.actionStatus) || std::holds_alternative<InProgressSync>(sensor.actionStatus) ||
        std::holds_alternative<InProgressErase>(sensor.actionStatus) ||
        std::holds_alternative<InProgressUpdate>(sensor.actionStatus))
        return;
    if (overlays_.sensorSheet)
        navigator_.showSheet(overlays_.sensorSheet(sensor, state().firmwareInfo, *this));
}

void SensorsCubit::unassignAthleteRequested(const Sensor& sensor)
{
    spawn(gateway_->deleteAssignment(sensor.name));
}

void SensorsCubit::autoRunChanged(AutorunAction action)
{
    if (isClosed())
        return;
    emitChanged([action](SensorsState& s) { s.currentAutorunAction = action; });
    store_.saveCurrentAutorunAction(action);
}

void SensorsCubit::sensorAssignmentUpdated(const Sensor& sensor)
{
    if (state().currentAutorunAction == AutorunAction::syncThenErase)
        queueSync(sensor);
}

void SensorsCubit::updateVersionRequested()
{
    spawn(gateway_->checkForUpdates());
}

void SensorsCubit::appPaused()
{
    if (state().currentAutorunAction != AutorunAction::erase || isClosed())
        return;
    inactivityTimer_->stop();
    inactivityTimer_->start(inactivityLimit, false);
}

void SensorsCubit::appResumed()
{
    spawn(startScan());
    inactivityTimer_->stop();
}

void SensorsCubit::inactivityElapsed()
{
    if (isClosed())
        return;
    autoRunChanged(AutorunAction::none);
    if (!overlays_.inactivityDialog)
        return;
    QPointer self(this);
    navigator_.showPlainDialog(overlays_.inactivityDialog([self] {
        if (self)
            self->autoRunChanged(AutorunAction::erase);
    }),
                               true);
}

void SensorsCubit::updateStatus(const QString& name, const ActionStatus& status)
{
    if (isClosed())
        return;
    emitChanged([&](SensorsState& s) {
        s.liveSensors = SensorLists::withStatus(s.liveSensors, name, status);
        s.assignedSensors = SensorLists::withStatus(s.assignedSensors, name, status);
    });
    if (!SensorLists::isSuccess(status))
        return;
    // Belongs to no entry: whatever success the name shows then goes back to idle.
    clock_.singleShot(successShownFor, this, [this, name] {
        emitChanged([&name](SensorsState& s) {
            s.liveSensors = SensorLists::successesToIdle(s.liveSensors, name);
            s.assignedSensors = SensorLists::successesToIdle(s.assignedSensors, name);
        });
    });
}

void SensorsCubit::runAutorun(const Sensor& connected, const QList<Sensor>& assigned)
{
    const AutorunAction action = state().currentAutorunAction;
    if (action == AutorunAction::none)
        return;
    log_.fine(QStringLiteral("Auto run action for ") + connected.toString());
    switch (action) {
    case AutorunAction::none:
        return;
    case AutorunAction::syncThenErase:
        // Only an assigned sensor has an athlete to sync for.
        if (const Sensor* withAthlete = SensorLists::firstNamed(assigned, connected.name))
            queueSync(*withAthlete);
        return;
    case AutorunAction::erase:
        queueErase(connected);
        return;
    case AutorunAction::updateFirmware: {
        const auto& package = state().firmwareInfo;
        if (connected.firmwareVersion && package &&
            isFirmwareVersionHigher(package->version, *connected.firmwareVersion))
            queueUpdate(connected);
        return;
    }
    }
}

void SensorsCubit::queueSync(const Sensor& sensor)
{
    updateStatus(sensor.name, QueuedSync{});
    syncQueue_.add<void>([this, sensor] { return syncWithUIUpdate(sensor); }, sensor.name);
}

void SensorsCubit::queueErase(const Sensor& sensor)
{
    updateStatus(sensor.name, QueuedErase{});
    eraseQueue_.add<void>([this, sensor] { return eraseWithUIUpdate(sensor); }, sensor.name);
}

void SensorsCubit::queueUpdate(const Sensor& sensor)
{
    updateStatus(sensor.name, QueuedUpdate{});
    updateQueue_.add<void>([this, sensor] { return updateFirmwareWithUIUpdate(sensor); }, sensor.name);
}

std::optional<UsbDeviceDescription> SensorsCubit::connectedDevice(const QString& name) const
{
    const Sensor* live = SensorLists::firstNamed(state().liveSensors, name);
    return live ? std::optional(live->device) : std::nullopt;
}

QCoro::Task<> SensorsCubit::syncWithUIUpdate(Sensor sensor)
{
    QPointer self(this);
    // The device may have changed (re-plugged) or gone since the request.
    const auto device = connectedDevice(sensor.name);
    if (!device) {
        updateStatus(sensor.name, Idle{});
        co_return;
    }
    if (!sensor.athlete) {
        crash_.reportUnexpectedError(QStringLiteral("Athlete missing although trying to sync"),
                                     CrashRules::currentStackTrace(), QStringLiteral("sensor: ") + sensor.toString());
        updateStatus(sensor.name, FailureSync{});
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg());
        co_return;
    }
    sensor.device = *device;
    updateStatus(sensor.name, InProgressSync{0, std::nullopt});
    bool ended = false;
    std::optional<QString> error;
    try {
        auto results = gateway_->syncUpload(sensor);
        auto it = co_await results.begin();
        while (self && it != results.end()) {
            std::visit(Overloaded{
                           [&](const SyncUploadResultCase::Progress& p) {
                               updateStatus(sensor.name, InProgressSync{p.numReceivedBytes, p.numExpectedBytes});
                           },
                           [&](const SyncUploadResultCase::Success& s) {
                               ended = true;
                               updateStatus(sensor.name, SuccessSync{s.hasDataAvailable});
                           },
                           [&](const SyncUploadResultCase::Failure& f) {
                               ended = true;
                               updateStatus(sensor.name, FailureSync{});
                               messenger_.showErrorSnackBar(f.errorMsg.value_or(AppTexts::genericErrorMsg()),
                                                            f.errorDetails);
                           },
                       },
                       *it);
            co_await ++it;
        }
    } catch (const std::exception& exception) {
        error = QString::fromUtf8(exception.what());
    }
    if (!self || ended)
        co_return;
    // The stream broke off or ended without an outcome.
    log_.warning(QStringLiteral("Sync of ") + sensor.name + QStringLiteral(" ended without a result: ") +
                 error.value_or(QStringLiteral("no result")));
    updateStatus(sensor.name, FailureSync{});
    messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), error);
}

QCoro::Task<> SensorsCubit::eraseWithUIUpdate(Sensor sensor)
{
    QPointer self(this);
    const auto device = connectedDevice(sensor.name);
    if (!device) {
        updateStatus(sensor.name, Idle{});
        co_return;
    }
    updateStatus(sensor.name, InProgressErase{});
    bool erased = false;
    std::optional<QString> error;
    try {
        erased = co_await gateway_->erase(*device);
    } catch (const std::exception& exception) {
        error = QString::fromUtf8(exception.what());
    }
    if (!self)
        co_return;
    if (erased) {
        updateStatus(sensor.name, SuccessErase{});
        co_return;
    }
    updateStatus(sensor.name, FailureErase{});
    messenger_.showErrorSnackBar(AppTexts::eraseFailure(), error);
}

QCoro::Task<> SensorsCubit::updateFirmwareWithUIUpdate(Sensor sensor)
{
    QPointer self(this);
    const auto device = connectedDevice(sensor.name);
    if (!device) {
        updateStatus(sensor.name, Idle{});
        co_return;
    }
    updateStatus(sensor.name, InProgressUpdate{});
    UsbUpdateFirmwareResult result = UsbUpdateFirmwareFailure{};
    if (const auto& package = state().firmwareInfo) {
        try {
            result = co_await gateway_->updateFirmware(*device, files_.appSupportFile(package->fileName));
        } catch (const std::exception& exception) {
            result = UsbUpdateFirmwareFailure{std::nullopt, QString::fromUtf8(exception.what())};
        }
    }
    if (!self)
        co_return;
    if (std::holds_alternative<UsbUpdateFirmwareSuccess>(result)) {
        updateStatus(sensor.name, SuccessUpdate{});
        co_return;
    }
    const auto& failure = std::get<UsbUpdateFirmwareFailure>(result);
    updateStatus(sensor.name, FailureUpdate{});
    messenger_.showErrorSnackBar(failure.errorMsg.value_or(AppTexts::failureUpdate()), failure.errorDetails);
}
