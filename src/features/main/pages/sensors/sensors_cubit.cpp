#include "features/main/pages/sensors/sensors_cubit.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "app/environment_failure.h"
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

namespace
{
// Started without waiting; a store that cannot delete the assignment shows the generic message.
QCoro::Task<> deleteAssignmentShowingFailure(AppMessenger& messenger, QCoro::Task<> deletion)
{
    co_await EnvironmentFailure::awaitShowingIfFailed(messenger, Logger(QStringLiteral("SensorsCubit")),
                                                      QStringLiteral("Failed to delete the assignment"),
                                                      std::move(deletion));
}
} // namespace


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
        if (scanStarted_)
            co_return;
        scanStarted_ = true;
        // The link scans for good once started, maybe by an earlier tab; each tab still waits its
        // own grace time before it may show that no sensor is there.
        if (!state().isScanning)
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
    const SensorLists::ScanMerge merged =
        SensorLists::merge(results, state().liveSensors, state().assignedSensors, clock_.now());
    emitChanged([&merged](SensorsState& s) {
        s.liveSensors = merged.live;
        s.assignedSensors = merged.assigned;
    });

    // A newly connected sensor is auto-run once its version is known (the update needs it).
    for (const Sensor& sensor : merged.newIdle) {
        if (sensor.firmwareVersion)
            runAutorun(sensor);
        else
            autorunAfterRead_.insert(SensorLists::addressKey(sensor));
    }
    // Read beside the lists: a sensor that does not answer holds back no other.
    for (const Sensor& sensor : merged.live) {
        const QString key = SensorLists::addressKey(sensor);
        if (sensor.firmwareVersion || reading_.contains(key))
            continue;
        reading_.insert(key);
        log_.fine(QStringLiteral("Fetching firmware version for ") + sensor.name);
        spawn(readFirmwareVersion(sensor));
    }
    for (const QString& name : merged.gone) {
        const Sensor* assigned = SensorLists::firstNamed(state().assignedSensors, name);
        if (assigned && SensorLists::isFailure(assigned->actionStatus))
            updateStatus(ActionTarget{*assigned}, Idle{});
    }
}

QCoro::Task<> SensorsCubit::readFirmwareVersion(Sensor sensor)
{
    QPointer self(this);
    const QString key = SensorLists::addressKey(sensor);
    SensorsGateway* gateway = gateway_.get();
    const UsbDeviceDescription device = sensor.device;
    // Added outside the co_await: temporaries in a co_await expression are not safe with GCC 12.
    auto read = firmwareVersionQueue_.add<std::optional<QString>>(
        [gateway, device] { return gateway->getFirmwareVersion(device); }, key);
    std::optional<QString> version;
    try {
        version = co_await read;
    } catch (const std::exception& error) {
        // Read again by the next scan, like a read that gave nothing.
        Logger(QStringLiteral("SensorsCubit")).warning(key + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    reading_.remove(key);
    const bool autorun = autorunAfterRead_.remove(key);
    if (isClosed())
        co_return;
    emitChanged([&](SensorsState& s) {
        SensorLists::changeEntries(s.liveSensors, s.assignedSensors, ActionTarget{sensor, false},
                                   [&version](Sensor& entry) {
                                       if (!entry.firmwareVersion)
                                           entry.firmwareVersion = version;
                                   });
    });
    const Sensor* entry = SensorLists::atAddress(state().liveSensors, sensor);
    if (autorun && entry && std::holds_alternative<Idle>(entry->actionStatus))
        runAutorun(Sensor(*entry)); // a copy: the auto-run changes the state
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
    const QString previous = state().currentActivity;
    emitChanged([&activity](SensorsState& s) { s.currentActivity = activity; });
    // Not stored, the choice shown goes back to the one the uploads read.
    if (!EnvironmentFailure::showIfFailed(messenger_, log_, QStringLiteral("Failed to store the activity"),
                                          [&] { store_.saveCurrentActivity(activity); }))
        emitChanged([&previous](SensorsState& s) { s.currentActivity = previous; });
}

void SensorsCubit::close()
{
    disconnect(&store_, nullptr, this, nullptr);
    disconnect(gateway_.get(), nullptr, this, nullptr);
    initialScanTimer_->stop();
    inactivityTimer_->stop();
    Cubit<SensorsState>::close();
}

// ---- Sensor operations ----

void SensorsCubit::syncRequested(const Sensor& sensor)
{
    queueAction(syncQueue_, sensor, QueuedSync{}, &SensorsCubit::syncWithUIUpdate);
}

void SensorsCubit::eraseRequested(const Sensor& sensor)
{
    queueAction(eraseQueue_, sensor, QueuedErase{}, &SensorsCubit::eraseWithUIUpdate);
}

void SensorsCubit::updateFirmwareRequested(const Sensor& sensor)
{
    if (std::holds_alternative<QueuedUpdate>(sensor.actionStatus) ||
        std::holds_alternative<InProgressUpdate>(sensor.actionStatus))
        return;
    queueAction(updateQueue_, sensor, QueuedUpdate{}, &SensorsCubit::updateFirmwareWithUIUpdate);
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
    // Only this sensor's actions: another sensor may carry the same name.
    const QList<Sensor>& live = state().liveSensors;
    const ActionTarget card = SensorLists::targetOf(live, sensor);
    const Sensor* entry = SensorLists::liveEntryOf(live, card);
    for (const WaitingAction& action : std::exchange(waiting_, {})) {
        if (action.queue == queue && action.target.sensor.name == sensor.name &&
            SensorLists::liveEntryOf(live, action.target) == entry)
            queue->remove(action.tag);
        else
            waiting_.append(action);
    }
    updateStatus(card, Idle{});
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
    spawn(deleteAssignmentShowingFailure(messenger_, gateway_->deleteAssignment(sensor.name)));
}

void SensorsCubit::autoRunChanged(AutorunAction action)
{
    if (isClosed())
        return;
    const AutorunAction previous = state().currentAutorunAction;
    emitChanged([action](SensorsState& s) { s.currentAutorunAction = action; });
    if (!EnvironmentFailure::showIfFailed(messenger_, log_, QStringLiteral("Failed to store the auto-run choice"),
                                          [&] { store_.saveCurrentAutorunAction(action); }))
        emitChanged([previous](SensorsState& s) { s.currentAutorunAction = previous; });
}

void SensorsCubit::sensorAssignmentUpdated(const Sensor& sensor)
{
    if (state().currentAutorunAction == AutorunAction::syncThenErase)
        syncRequested(sensor);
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

void SensorsCubit::updateStatus(const ActionTarget& target, const ActionStatus& status)
{
    if (isClosed())
        return;
    emitChanged([&](SensorsState& s) {
        SensorLists::changeEntries(s.liveSensors, s.assignedSensors, target,
                                   [&status](Sensor& entry) { SensorLists::setStatus(entry, status); });
    });
    if (!SensorLists::isSuccess(status))
        return;
    // Belongs to no entry: whatever success the sensor shows then goes back to idle.
    clock_.singleShot(successShownFor, this, [this, target] {
        emitChanged([&target](SensorsState& s) {
            SensorLists::changeEntries(s.liveSensors, s.assignedSensors, target, [](Sensor& entry) {
                if (SensorLists::isSuccess(entry.actionStatus))
                    entry.actionStatus = Idle{};
            });
        });
    });
}

void SensorsCubit::runAutorun(const Sensor& connected)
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
        if (const Sensor* assigned = SensorLists::firstNamed(state().assignedSensors, connected.name))
            syncRequested(connected.withAthlete(assigned->athlete).withLastSyncDateTime(assigned->lastSyncDateTime));
        return;
    case AutorunAction::erase:
        eraseRequested(connected);
        return;
    case AutorunAction::updateFirmware: {
        const auto& package = state().firmwareInfo;
        if (connected.firmwareVersion && package &&
            isFirmwareVersionHigher(package->version, *connected.firmwareVersion))
            updateFirmwareRequested(connected);
        return;
    }
    }
}

void SensorsCubit::queueAction(KXQueue& queue, const Sensor& sensor, const ActionStatus& queued, ActionRun run)
{
    const ActionTarget target = SensorLists::targetOf(state().liveSensors, sensor);
    updateStatus(target, queued);
    const QString tag = QString::number(++actionCount_);
    waiting_.append({&queue, tag, target});
    queue.add<void>(
        [this, tag, target, run] {
            waiting_.removeIf([&tag](const WaitingAction& action) { return action.tag == tag; });
            return (this->*run)(target);
        },
        tag);
}

std::optional<SensorLists::ActionTarget> SensorsCubit::connected(ActionTarget target) const
{
    const Sensor* entry = SensorLists::liveEntryOf(state().liveSensors, target);
    if (!entry)
        return std::nullopt;
    target.sensor.device = entry->device;
    return target;
}

QCoro::Task<> SensorsCubit::syncWithUIUpdate(ActionTarget requested)
{
    QPointer self(this);
    // The sensor may have been plugged in again at a new address, or be gone, since the request.
    const auto target = connected(requested);
    if (!target) {
        updateStatus(requested, Idle{});
        co_return;
    }
    const Sensor& sensor = target->sensor;
    if (!sensor.athlete) {
        crash_.reportUnexpectedError(QStringLiteral("Athlete missing although trying to sync"),
                                     CrashRules::currentStackTrace(), QStringLiteral("sensor: ") + sensor.toString());
        updateStatus(*target, FailureSync{});
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg());
        co_return;
    }
    updateStatus(*target, InProgressSync{0, std::nullopt});
    bool ended = false;
    std::optional<QString> error;
    try {
        auto results = gateway_->syncUpload(sensor);
        auto it = co_await results.begin();
        while (self && it != results.end()) {
            std::visit(Overloaded{
                           [&](const SyncUploadResultCase::Progress& p) {
                               updateStatus(*target, InProgressSync{p.numReceivedBytes, p.numExpectedBytes});
                           },
                           [&](const SyncUploadResultCase::Success& s) {
                               ended = true;
                               updateStatus(*target, SuccessSync{s.hasDataAvailable});
                           },
                           [&](const SyncUploadResultCase::Failure& f) {
                               ended = true;
                               updateStatus(*target, FailureSync{});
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
    updateStatus(*target, FailureSync{});
    messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), error);
}

QCoro::Task<> SensorsCubit::eraseWithUIUpdate(ActionTarget requested)
{
    QPointer self(this);
    const auto target = connected(requested);
    if (!target) {
        updateStatus(requested, Idle{});
        co_return;
    }
    updateStatus(*target, InProgressErase{});
    bool erased = false;
    std::optional<QString> error;
    try {
        erased = co_await gateway_->erase(target->sensor.device);
    } catch (const std::exception& exception) {
        error = QString::fromUtf8(exception.what());
    }
    if (!self)
        co_return;
    if (erased) {
        updateStatus(*target, SuccessErase{});
        co_return;
    }
    updateStatus(*target, FailureErase{});
    messenger_.showErrorSnackBar(AppTexts::eraseFailure(), error);
}

QCoro::Task<> SensorsCubit::updateFirmwareWithUIUpdate(ActionTarget requested)
{
    QPointer self(this);
    const auto target = connected(requested);
    if (!target) {
        updateStatus(requested, Idle{});
        co_return;
    }
    updateStatus(*target, InProgressUpdate{});
    UsbUpdateFirmwareResult result = UsbUpdateFirmwareFailure{};
    if (const auto& package = state().firmwareInfo) {
        try {
            result = co_await gateway_->updateFirmware(target->sensor.device, files_.appSupportFile(package->fileName));
        } catch (const std::exception& exception) {
            result = UsbUpdateFirmwareFailure{std::nullopt, QString::fromUtf8(exception.what())};
        }
    }
    if (!self)
        co_return;
    if (std::holds_alternative<UsbUpdateFirmwareSuccess>(result)) {
        updateStatus(*target, SuccessUpdate{});
        co_return;
    }
    const auto& failure = std::get<UsbUpdateFirmwareFailure>(result);
    updateStatus(*target, FailureUpdate{});
    messenger_.showErrorSnackBar(failure.errorMsg.value_or(AppTexts::failureUpdate()), failure.errorDetails);
}
