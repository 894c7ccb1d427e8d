#pragma once

#include "features/common/utils/cubit.h"
#include "features/main/models/assignment.h"
#include "features/main/models/athlete.h"
#include "features/main/pages/sensors/sensor_action_runner.h"
#include "features/main/pages/sensors/sensor_lists.h"
#include "features/main/pages/sensors/sensors_gateway.h"
#include "features/main/pages/sensors/sensors_overlays.h"
#include "features/main/pages/sensors/sensors_state.h"
#include "services/custom/task_queue/kx_queue.h"
#include "services/generic/logger.h"

#include <QSet>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppMessenger;
class AppNavigator;
class Clock;
class ClockTimer;
class CrashService;
class FileStorageService;
class LocalStore;

// State holder of the sensors tab: merges each scan list of the sensor link with what it knows
// of each sensor (status, firmware version, first-seen time) and shows it at once, fills in
// unknown firmware versions as they are read, hands syncs, erases and firmware updates to its
// action runner and shows their statuses, applies the auto-run action to newly connected
// sensors, and turns the erase auto-run action off after 300 s without focus.
// One per opening of the main route, which owns it; UI thread; QtCore only.
class SensorsCubit final : public Cubit<SensorsState>
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds initialScanGrace{5};
    static constexpr std::chrono::seconds successShownFor{15};
    static constexpr std::chrono::seconds inactivityLimit{300};

    struct Services {
        LocalStore& localStore;
        FileStorageService& files;
        AppNavigator& navigator;
        AppMessenger& messenger;
        CrashService& crash;
        Clock& clock;
        std::unique_ptr<SensorsGateway> gateway;
        SensorsOverlays overlays;
        // Fetches the athletes again on the main page; only handed on to the assign-athlete screen.
        std::function<QCoro::Task<>()> refreshAthletes;
    };

    // Reads the stored assignments, athletes, activity, firmware package and auto-run action;
    // never throws for a missing activity or package.
    explicit SensorsCubit(Services services, QObject* parent = nullptr);
    ~SensorsCubit() override;

    // Scanning and the lists.
    void pageStarted();
    void scanRequested();
    void athletesUpdated(const QList<Athlete>& athletes);
    // Also fed by the local store's assignment changes.
    void assignmentsUpdated(const QList<Assignment>& assignments);
    void customLogoUpdated();
    void activityChanged(const QString& activity);
    // Stops the timers and subscriptions; tasks already queued run on, their changes are dropped.
    void close() override;

    // Sensor operations: each sets a status and queues a task, and returns at once.
    void syncRequested(const Sensor& sensor);
    void eraseRequested(const Sensor& sensor);
    void updateFirmwareRequested(const Sensor& sensor);
    void unqueueRequested(const Sensor& sensor);
    void assignRequested(const Sensor& sensor);
    void moreRequested(const Sensor& sensor);
    void unassignAthleteRequested(const Sensor& sensor);
    void autoRunChanged(AutorunAction action);
    // The sensor was just assigned (it carries its athlete): queues its sync under "Sync then erase".
    void sensorAssignmentUpdated(const Sensor& sensor);
    void updateVersionRequested();
    // The application lost / regained the focus.
    void appPaused();
    void appResumed();

private:
    using ActionTarget = SensorLists::ActionTarget;

    static SensorsState initialState(const Services& services);
    template <typename Change> void emitChanged(Change change);

    QCoro::Task<> startScan();
    QCoro::Task<> showUpdateBannerIfNeeded();
    void onScanningChanged(bool isScanning);
    void onScanResults(const QList<ScanResult>& results);
    QCoro::Task<> readFirmwareVersion(Sensor sensor);

    void updateStatus(const ActionTarget& target, const ActionStatus& status);
    void runAutorun(const Sensor& connected);
    // What the action runner reads and changes of this tab.
    SensorActionRunner::Tab actionTab();
    void inactivityElapsed();

    LocalStore& store_;
    FileStorageService& files_;
    AppNavigator& navigator_;
    AppMessenger& messenger_;
    CrashService& crash_;
    Clock& clock_;
    std::function<QCoro::Task<>()> refreshAthletes_;
    std::unique_ptr<SensorsGateway> gateway_;
    SensorsOverlays overlays_;
    Logger log_{QStringLiteral("SensorsCubit")};

    SensorActionRunner actions_{actionTab(), *gateway_, files_, messenger_, crash_}; // after what it uses
    KXQueue firmwareVersionQueue_{5};

    bool subscribedToScans_ = false;
    bool scanStarted_ = false;       // set before the start is awaited, so it is asked for once
    QSet<QString> reading_;          // address keys of the sensors whose version is being read
    QSet<QString> autorunAfterRead_; // newly connected sensors whose auto-run waits for their version
    ClockTimer* initialScanTimer_;
    ClockTimer* inactivityTimer_;
};
