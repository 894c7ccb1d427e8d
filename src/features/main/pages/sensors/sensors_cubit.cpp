/*
 * Holds and changes the sensors tab's state. The constructor builds the first state from the local
 * store, then listens to the store's assignment and firmware streams and to two clock timers. Each
 * scan list from the gateway is merged into the live and assigned lists, then starts firmware
 * reads through firmwareVersionQueue_ and the auto-run of newly idle sensors. Sync, erase and
 * update requests go to the action runner, which reads the live list and reports statuses back
 * through actionTab into updateStatus. Every change copies the state, edits the copy and emits it;
 * after close, the isClosed checks keep late results out of the state.
 */
#include "features/main/pages/sensors/sensors_cubit.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "app/environment_failure.h"
#include "features/common/utils/text_form.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/assign_athlete/assign_athlete_args.h"
#include "features/main/pages/sensors/sensor_lists.h"
#include "services/generic/clock.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/file_storage_service.h"

#include <QPointer>
#include <QSet>

using namespace ActionStatusCase;

SensorsCubit::SensorsCubit(Services services, QObject* parent)
    : Cubit<SensorsState>(initialState(services), parent), store_(services.localStore), files_(services.files),
      navigator_(services.navigator), messenger_(services.messenger), crash_(services.crash), clock_(services.clock),
      refreshAthletes_(std::move(services.refreshAthletes)), gateway_(std::move(services.gateway)),
      overlays_(std::move(services.overlays)), initialScanTimer_(clock_.createTimer(this)),
      inactivityTimer_(clock_.createTimer(this))
{
    // initialState may have replaced a missing or withdrawn stored activity with the first offered
    // one, so that choice is written back to make the store match what is shown. A failed save is
    // only logged, and construction goes on.
    const std::optional<QString> storedActivity = store_.currentActivity();
    if (!state().currentActivity.isEmpty() && storedActivity != state().currentActivity) {
        log_.info(QStringLiteral("Could not find current activity in list so we use the first one"));
        try {
            store_.saveCurrentActivity(state().currentActivity);
        } catch (const std::exception& error) {
            log_.warning(QString::fromUtf8(error.what()));
        }
    }
    // An assignment change rebuilds the assigned list, keeping each name's version, status and
    // first-seen time from the current list.
    connect(&store_, &LocalStore::assignmentsStream, this, &SensorsCubit::assignmentsUpdated);
    connect(&store_, &LocalStore::firmwareInfoStream, this, [this](const FirmwareInfo& info) {
        log_.fine(QStringLiteral("Firmware info updated: ") + info.toString());
        emitChanged([&info](SensorsState& s) { s.firmwareInfo = info; });
    });
    // initialScanTimeElapsed stays false until this timer fires, initialScanGrace after the scan
    // start succeeds.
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
    // For example, a stored "Run" with activities ["Swim", "Bike"] becomes "Swim". With no
    // activities, the stored value (or an empty one) stays.
    if (!activities.isEmpty() && !activities.contains(currentActivity))
        currentActivity = activities.first();
    std::optional<QString> logoPath;
    if (const auto logo = store.getCustomLogoFileName())
        logoPath = services.files.appDocumentsFile(*logo);
    // The previous list passed to assigned() is empty, so no version, status or first-seen time is
    // carried over at start.
    return SensorsState::initial(currentActivity, activities,
                                 SensorLists::assigned(store.getAssignments(), athletes, {}), store.getFirmwareInfo(),
                                 store.currentAutorunAction(), logoPath, SensorLists::allTags(athletes));
}

// Every state change goes through here: a copy of the current state is edited, then emitted whole,
// so the state already emitted is never changed in place.
template <typename Change> void SensorsCubit::emitChanged(Change change)
{
    SensorsState next = state();
    change(next);
    safeEmit(std::move(next));
}

// ---- Scanning and the lists ----

void SensorsCubit::pageStarted()
{
    // The erase auto-run is not kept from one start to the next, so sensors connected now are not
    // erased by an earlier choice.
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
        // The signals are subscribed once per cubit, even when startScan runs again from
        // scanRequested or appResumed. onScanningChanged is called at once so that a scan already
        // running shows before the signal would next fire.
        if (!subscribedToScans_) {
            subscribedToScans_ = true;
            connect(gateway_.get(), &SensorsGateway::scanResultsPublished, this, &SensorsCubit::onScanResults);
            connect(gateway_.get(), &SensorsGateway::scanningChanged, this, &SensorsCubit::onScanningChanged);
            onScanningChanged(gateway_->isScanning()); // the current value first
        }
        // After a successful start, scanStarted_ stays true and later calls return here; only the
        // catch below resets it.
        if (scanStarted_)
            co_return;
        scanStarted_ = true;
        // The link scans for good once started, maybe by an earlier tab; each tab still waits its
        // own grace time before it may show that no sensor is there.
        if (!state().isScanning)
            co_await gateway_->startScan();
        // self catches the cubit being destroyed during the await, and isClosed catches a close in
        // that time.
        if (!self || isClosed())
            co_return;
        initialScanTimer_->stop();
        // Stopping first leaves a single pending timeout, counted from this start.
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
    // The banner is only ever turned on here; a false answer leaves the flag as it was.
    const bool published = co_await gateway_->isNewerVersionPublished();
    if (!self)
        co_return;
    if (published)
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
    // The merged lists are emitted before the loops below, so runAutorun and the action runner
    // read the merged live list.
    const SensorLists::ScanMerge merged =
        SensorLists::merge(results, state().liveSensors, state().assignedSensors, clock_.now());
    emitChanged([&merged](SensorsState& s) {
        s.liveSensors = merged.live;
        s.assignedSensors = merged.assigned;
    });

    // A newly connected sensor is auto-run once its version is known (the update needs it).
    for (const Sensor& sensor : merged.newIdle) {
        // An auto-run update compares versions, so a sensor without a version is parked under its
        // address key, and readFirmwareVersion runs it later.
        if (sensor.firmwareVersion)
            runAutorun(sensor);
        else
            autorunAfterRead_.insert(SensorLists::addressKey(sensor));
    }
    // Read beside the lists: a sensor that does not answer holds back no other.
    for (const Sensor& sensor : merged.live) {
        // reading_ keeps one read per address key at a time. A sensor still being read is skipped
        // by later scans, and one whose read gave no version is read again once its key is
        // removed.
        const QString key = SensorLists::addressKey(sensor);
        if (sensor.firmwareVersion || reading_.contains(key))
            continue;
        reading_.insert(key);
        log_.fine(QStringLiteral("Fetching firmware version for ") + sensor.name);
        spawn(readFirmwareVersion(sensor));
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
    // Both keys are cleared whatever the read gave, so the next scan may ask again for a sensor
    // still without a version.
    reading_.remove(key);
    const bool autorun = autorunAfterRead_.remove(key);
    if (isClosed())
        co_return;
    emitChanged([&](SensorsState& s) {
        // mayHaveMoved is false: the version belongs to the device at that address, so it is not
        // given to a sensor of the same name found elsewhere.
        SensorLists::fillVersion(s.liveSensors, s.assignedSensors, ActionTarget{sensor, false}, version);
    });
    // The entry is looked up again after the emit, since scans during the read may have removed
    // the sensor or changed its status. The auto-run goes ahead only when the sensor is still at
    // its address and idle.
    const Sensor* entry = SensorLists::atAddress(state().liveSensors, sensor);
    if (autorun && entry && stageOf(entry->actionStatus).phase == ActionPhase::idle)
        runAutorun(Sensor(*entry)); // a copy: the auto-run changes the state
}

void SensorsCubit::athletesUpdated(const QList<Athlete>& athletes)
{
    emitChanged([&athletes](SensorsState& s) { s.allTags = SensorLists::allTags(athletes); });
}

void SensorsCubit::assignmentsUpdated(const QList<Assignment>& assignments)
{
    log_.fine(QStringLiteral("Assignments updated: ") + TextForm::of(assignments));
    // The athletes are read from the store now so each assignment can find its athlete; assigned()
    // leaves out assignments whose athlete is unknown.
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
    // The new value is shown before it is stored. previous is captured by value, so the rollback
    // still works after this call returns.
    const QString previous = state().currentActivity;
    emitChanged([&activity](SensorsState& s) { s.currentActivity = activity; });
    LocalStore& store = store_;
    // Not stored, the choice shown goes back to the one the uploads read.
    EnvironmentFailure::startShowingIfFailed(
        messenger_, log_, QStringLiteral("Failed to store the activity"),
        store.durably([&store, activity] { store.saveCurrentActivity(activity); }), [self = QPointer(this), previous] {
            if (self)
                self->emitChanged([&previous](SensorsState& s) { s.currentActivity = previous; });
        });
}

void SensorsCubit::close()
{
    // Disconnecting stops new scan lists and store updates. Coroutines already waiting still
    // resume and stop at their self and isClosed checks.
    disconnect(&store_, nullptr, this, nullptr);
    disconnect(gateway_.get(), nullptr, this, nullptr);
    initialScanTimer_->stop();
    inactivityTimer_->stop();
    Cubit<SensorsState>::close();
}

// ---- Sensor operations ----

void SensorsCubit::syncRequested(const Sensor& sensor)
{
    actions_.request(ActionKind::sync, sensor);
}

void SensorsCubit::eraseRequested(const Sensor& sensor)
{
    actions_.request(ActionKind::erase, sensor);
}

void SensorsCubit::updateFirmwareRequested(const Sensor& sensor)
{
    actions_.request(ActionKind::update, sensor);
}

void SensorsCubit::unqueueRequested(const Sensor& sensor)
{
    actions_.withdraw(sensor);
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
    // A sensor whose action is queued or running gets no sheet.
    const ActionPhase phase = stageOf(sensor.actionStatus).phase;
    if (phase == ActionPhase::queued || phase == ActionPhase::running)
        return;
    // The cubit itself is handed over as the source of the sheet's requests; without a sheet
    // factory nothing is shown.
    if (overlays_.sensorSheet)
        navigator_.showSheet(overlays_.sensorSheet(sensor, state().firmwareInfo, *this));
}

void SensorsCubit::unassignAthleteRequested(const Sensor& sensor)
{
    // A store that cannot delete the assignment shows the generic message.
    EnvironmentFailure::startShowingIfFailed(messenger_, log_, QStringLiteral("Failed to delete the assignment"),
                                             gateway_->deleteAssignment(sensor.name));
}

void SensorsCubit::autoRunChanged(AutorunAction action)
{
    if (isClosed())
        return;
    // Works like activityChanged: the choice is shown at once and set back to previous if the
    // durable save fails.
    const AutorunAction previous = state().currentAutorunAction;
    emitChanged([action](SensorsState& s) { s.currentAutorunAction = action; });
    LocalStore& store = store_;
    EnvironmentFailure::startShowingIfFailed(
        messenger_, log_, QStringLiteral("Failed to store the auto-run choice"),
        store.durably([&store, action] { store.saveCurrentAutorunAction(action); }), [self = QPointer(this), previous] {
            if (self)
                self->emitChanged([previous](SensorsState& s) { s.currentAutorunAction = previous; });
        });
}

void SensorsCubit::sensorAssignmentUpdated(const Sensor& sensor)
{
    // Only syncThenErase reacts to a new assignment; other choices do nothing here.
    if (state().currentAutorunAction == AutorunAction::syncThenErase)
        syncRequested(sensor);
}

void SensorsCubit::updateVersionRequested()
{
    spawn(gateway_->checkForUpdates());
}

void SensorsCubit::appPaused()
{
    // The inactivity countdown runs only while erase is chosen, and each pause restarts it from
    // inactivityLimit (300 s).
    if (state().currentAutorunAction != AutorunAction::erase || isClosed())
        return;
    inactivityTimer_->stop();
    inactivityTimer_->start(inactivityLimit, false);
}

void SensorsCubit::appResumed()
{
    spawn(startScan());
    // Focus is back, so the countdown is dropped. startScan returns early when the scan has
    // already started.
    inactivityTimer_->stop();
}

void SensorsCubit::inactivityElapsed()
{
    if (isClosed())
        return;
    // The erase choice is turned off before the dialog shows, so it stays off if the dialog is
    // dismissed; the dialog's callback turns erase back on.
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
    // Only a success schedules the reset; failures and other statuses stay until a later status
    // replaces them.
    if (stageOf(status).phase != ActionPhase::succeeded)
        return;
    // Belongs to no entry: whatever success the sensor shows then goes back to idle.
    clock_.singleShot(successShownFor, this, [this, target] {
        emitChanged([&target](SensorsState& s) {
            SensorLists::changeEntries(s.liveSensors, s.assignedSensors, target, [](Sensor& entry) {
                if (stageOf(entry.actionStatus).phase == ActionPhase::succeeded)
                    entry.actionStatus = Idle{};
            });
        });
    });
}

void SensorsCubit::runAutorun(const Sensor& connected)
{
    const AutorunAction action = state().currentAutorunAction;
    // none skips everything. autorunStep may still give nothing, for example an update when the
    // kept package is not newer than the sensor's version.
    if (action == AutorunAction::none)
        return;
    log_.fine(QStringLiteral("Auto run action for ") + connected.toString());
    if (const auto step = SensorLists::autorunStep(action, connected, state().assignedSensors, state().firmwareInfo))
        actions_.request(step->kind, step->sensor);
}

SensorActionRunner::Tab SensorsCubit::actionTab()
{
    // The runner reads the live list and firmware package through these lambdas when it needs
    // them, not when the tab is made, and writes statuses through updateStatus.
    return {[this]() -> const QList<Sensor>& { return state().liveSensors; }, [this] { return state().firmwareInfo; },
            [this](const ActionTarget& target, const ActionStatus& status) { updateStatus(target, status); }};
}
