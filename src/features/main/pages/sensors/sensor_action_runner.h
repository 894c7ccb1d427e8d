#pragma once

#include "features/main/models/action_status.h"
#include "features/main/models/firmware_info.h"
#include "features/main/pages/sensors/sensor_lists.h"
#include "services/custom/task_queue/kx_queue.h"
#include "services/generic/logger.h"

#include <QList>
#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AppMessenger;
class CrashService;
class FileStorageService;
class SensorsGateway;

// Runs the syncs, erases and firmware updates of the sensors tab, each kind through its own queue
// (5, 5 and 1 at a time): sets the queued, running and final statuses of the sensor an action was
// asked for, shows failures, and withdraws waiting actions. Every action that starts ends in a
// final status, also one that raises an error. All kinds share one run; what differs is the
// queue, the queued and failed statuses and the gateway call. UI thread; owned by the tab's state
// holder.
class SensorActionRunner final : public QObject
{
    Q_OBJECT
public:
    using ActionTarget = SensorLists::ActionTarget;
    // What the runner reads and changes of its tab.
    struct Tab {
        std::function<const QList<Sensor>&()> liveSensors;
        std::function<std::optional<FirmwareInfo>()> firmwareInfo;
        std::function<void(const ActionTarget&, const ActionStatus&)> setStatus;
    };

    SensorActionRunner(Tab tab, SensorsGateway& gateway, FileStorageService& files, AppMessenger& messenger,
                       CrashService& crash, QObject* parent = nullptr);

    // Sets the sensor's queued status and queues the action; `kind` is not none. An update already
    // waiting or running for the sensor is not asked for again.
    void request(ActionKind kind, const Sensor& sensor);
    // Withdraws the sensor's waiting action of the kind its status shows queued and sets it idle;
    // nothing when its status is not a queued one.
    void withdraw(const Sensor& sensor);

private:
    // The gateway call of one kind on a connected sensor: sets the running status and ends with finish().
    using Perform = QCoro::Task<> (SensorActionRunner::*)(ActionTarget);
    struct Lane {
        KXQueue queue;
        ActionStatus queued;
        ActionStatus failed;
        Perform perform;
        bool oncePerSensor; // asking again while it waits or runs for the sensor adds nothing
    };
    // An action that waits in its queue; withdrawn by the sensor it is for.
    struct WaitingAction {
        KXQueue* queue;
        QString tag;
        ActionTarget target;
    };

    Lane& laneOf(ActionKind kind);
    // The target with the device it is connected at now, or none when it is not connected.
    std::optional<ActionTarget> connected(ActionTarget target) const;
    // Performs the action; one that raises an error ends with the `failed` status.
    QCoro::Task<> run(Perform perform, ActionStatus failed, ActionTarget requested);
    // Sets the final status; a failure also shows its message.
    void finish(const ActionTarget& target, const ActionStatus& status, std::optional<QString> errorMsg = std::nullopt,
                std::optional<QString> errorDetails = std::nullopt);
    QCoro::Task<> sync(ActionTarget target);
    QCoro::Task<> erase(ActionTarget target);
    QCoro::Task<> updateFirmware(ActionTarget target);

    Tab tab_;
    SensorsGateway& gateway_;
    FileStorageService& files_;
    AppMessenger& messenger_;
    CrashService& crash_;
    Logger log_{QStringLiteral("SensorsCubit")}; // logs as its tab

    Lane sync_{KXQueue(5), ActionStatusCase::QueuedSync{}, ActionStatusCase::FailureSync{}, &SensorActionRunner::sync,
               false};
    Lane erase_{KXQueue(5), ActionStatusCase::QueuedErase{}, ActionStatusCase::FailureErase{},
                &SensorActionRunner::erase, false};
    Lane update_{KXQueue(1), ActionStatusCase::QueuedUpdate{}, ActionStatusCase::FailureUpdate{},
                 &SensorActionRunner::updateFirmware, true};
    QList<WaitingAction> waiting_;
    quint64 actionCount_ = 0;
};
