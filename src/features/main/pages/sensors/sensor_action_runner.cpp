/*
 * Runs sync, erase and firmware-update actions on sensor cards, with one queue per kind of action.
 * request marks the card queued, records a waiting entry and adds a job to the lane's queue. When
 * a job starts, it drops its waiting entry, and run re-resolves the sensor's current device and
 * calls the lane's perform method. run turns any thrown error into the lane's failure status.
 * withdraw removes one card's still-queued jobs. sync, erase and updateFirmware report progress
 * and outcomes through tab_.setStatus and errors through the messenger. Each coroutine holds a
 * QPointer to the runner and skips status work once the runner is destroyed.
 */
#include "features/main/pages/sensors/sensor_action_runner.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "app/environment_failure.h"
#include "features/main/pages/sensors/sensors_gateway.h"
#include "services/generic/crash/crash_rules.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/crash/error_hooks.h"
#include "services/generic/file_storage_service.h"

#include <QPointer>

#include <utility>

using namespace ActionStatusCase;

SensorActionRunner::SensorActionRunner(Tab tab, SensorsGateway& gateway, FileStorageService& files,
                                       AppMessenger& messenger, CrashService& crash, QObject* parent)
    : QObject(parent), tab_(std::move(tab)), gateway_(gateway), files_(files), messenger_(messenger), crash_(crash)
{
}

SensorActionRunner::Lane& SensorActionRunner::laneOf(ActionKind kind)
{
    // Each action kind has its own lane; ActionKind::none has none.
    switch (kind) {
    case ActionKind::sync:
        return sync_;
    case ActionKind::erase:
        return erase_;
    case ActionKind::update:
        return update_;
    case ActionKind::none:
        break;
    }
    Q_UNREACHABLE(); // no action has no queue
    return update_;
}

void SensorActionRunner::request(ActionKind kind, const Sensor& sensor)
{
    const ActionStage stage = stageOf(sensor.actionStatus);
    const bool busy = stage.phase == ActionPhase::queued || stage.phase == ActionPhase::running;
    Lane& lane = laneOf(kind);
    // On a lane marked once-per-sensor, a repeat request for the same kind is ignored while one is
    // queued or running; otherwise the request queues again.
    if (lane.oncePerSensor && busy && stage.kind == kind)
        return;
    const ActionTarget target = SensorLists::targetOf(tab_.liveSensors(), sensor);
    tab_.setStatus(target, lane.queued);
    // Tags count up per runner (1, 2, 3 and so on) and identify a job both in its queue and in
    // waiting_.
    const QString tag = QString::number(++actionCount_);
    waiting_.append({&lane.queue, tag, target});
    const Perform perform = lane.perform;
    const ActionStatus failed = lane.failed;
    lane.queue.add<void>(
        [this, tag, target, perform, failed] {
            // The entry goes once the job starts, so withdraw can no longer cancel an action that
            // is running.
            waiting_.removeIf([&tag](const WaitingAction& action) { return action.tag == tag; });
            return run(perform, failed, target);
        },
        tag);
}

void SensorActionRunner::withdraw(const Sensor& sensor)
{
    const ActionStage stage = stageOf(sensor.actionStatus);
    if (stage.phase != ActionPhase::queued)
        return; // already running or not queued: nothing to withdraw
    // The lane of the queued kind, compared by address with each waiting entry's queue.
    KXQueue* queue = &laneOf(stage.kind).queue;
    // Only this sensor's actions: another sensor may carry the same name.
    const QList<Sensor>& live = tab_.liveSensors();
    const ActionTarget card = SensorLists::targetOf(live, sensor);
    const Sensor* entry = SensorLists::liveEntryOf(live, card);
    // std::exchange empties waiting_ while the old list is walked; entries that do not match are
    // appended back in their order.
    for (const WaitingAction& action : std::exchange(waiting_, {})) {
        if (action.queue == queue && action.target.sensor.name == sensor.name &&
            SensorLists::liveEntryOf(live, action.target) == entry)
            queue->remove(action.tag);
        else
            waiting_.append(action);
    }
    // The card returns to Idle even if no waiting entry matched.
    tab_.setStatus(card, Idle{});
}

std::optional<SensorLists::ActionTarget> SensorActionRunner::connected(ActionTarget target) const
{
    // The sensor is looked up in the current live list; if it is absent there is no target,
    // otherwise the target takes the live device.
    const Sensor* entry = SensorLists::liveEntryOf(tab_.liveSensors(), target);
    if (!entry)
        return std::nullopt;
    target.sensor.device = entry->device;
    return target;
}

QCoro::Task<> SensorActionRunner::run(Perform perform, ActionStatus failed, ActionTarget requested)
{
    QPointer self(this);
    // The sensor may have been plugged in again at a new address, or be gone, since the request.
    const auto target = connected(requested);
    if (!target) {
        // The sensor is gone, so the card is reset to Idle and nothing runs.
        tab_.setStatus(requested, Idle{});
        co_return;
    }
    // Every action ends in a final status: one that raised an error (the queue keeps nothing of
    // it) ends as a failure with the generic message, and a programming error also goes to the
    // crash rules.
    std::exception_ptr error;
    try {
        // Started outside the co_await: temporaries in a co_await expression are not safe with GCC 12.
        auto performing = (this->*perform)(*target);
        co_await performing;
    } catch (...) {
        error = std::current_exception();
    }
    // A perform method that returns normally has set its own final status, so nothing more is
    // done.
    if (!error)
        co_return;
    // Once the runner is destroyed, no status or snackbar is shown, but the error still goes to
    // the checks below.
    if (self) {
        const QString details = CrashRules::describe(error);
        log_.warning(QStringLiteral("The action on ") + target->sensor.name + QStringLiteral(" failed: ") + details);
        finish(*target, failed, AppTexts::genericErrorMsg(), details);
    }
    // Errors caused by the environment only fail the action; all others also reach ErrorHooks.
    if (!EnvironmentFailure::causedByEnvironment(error))
        ErrorHooks::handleAppError(error);
}

void SensorActionRunner::finish(const ActionTarget& target, const ActionStatus& status, std::optional<QString> errorMsg,
                                std::optional<QString> errorDetails)
{
    // The status is always set; a snackbar appears only when a message is given.
    tab_.setStatus(target, status);
    if (errorMsg)
        messenger_.showErrorSnackBar(*errorMsg, errorDetails);
}

QCoro::Task<> SensorActionRunner::sync(ActionTarget target)
{
    QPointer self(this);
    const Sensor& sensor = target.sensor;
    // A sync without an athlete is reported to the crash service and ends as FailureSync without
    // touching the gateway.
    if (!sensor.athlete) {
        crash_.reportUnexpectedError(QStringLiteral("Athlete missing although trying to sync"),
                                     CrashRules::currentStackTrace(), QStringLiteral("sensor: ") + sensor.toString());
        finish(target, FailureSync{}, AppTexts::genericErrorMsg());
        co_return;
    }
    // Starts at zero received bytes with the expected total still unknown.
    tab_.setStatus(target, InProgressSync{0, std::nullopt});
    bool ended = false;
    std::optional<QString> error;
    try {
        auto results = gateway_.syncUpload(sensor);
        auto it = co_await results.begin();
        // The loop stops early if the runner is destroyed while the stream is still running.
        while (self && it != results.end()) {
            std::visit(Overloaded{
                           [&](const SyncUploadResultCase::Progress& p) {
                               tab_.setStatus(target, InProgressSync{p.numReceivedBytes, p.numExpectedBytes});
                           },
                           [&](const SyncUploadResultCase::Success& s) {
                               // Marks that a final outcome was seen; the loop still runs until
                               // the stream ends.
                               ended = true;
                               finish(target, SuccessSync{s.hasDataAvailable});
                           },
                           [&](const SyncUploadResultCase::Failure& f) {
                               ended = true;
                               finish(target, FailureSync{}, f.errorMsg.value_or(AppTexts::genericErrorMsg()),
                                      f.errorDetails);
                           },
                       },
                       *it);
            co_await ++it;
        }
    } catch (const std::runtime_error& exception) {
        error = QString::fromUtf8(exception.what());
    }
    // For example, a stream that ends after Progress items alone, or throws a runtime_error, falls
    // through to FailureSync with the generic message.
    if (!self || ended)
        co_return;
    // The stream broke off or ended without an outcome.
    log_.warning(QStringLiteral("Sync of ") + sensor.name + QStringLiteral(" ended without a result: ") +
                 error.value_or(QStringLiteral("no result")));
    finish(target, FailureSync{}, AppTexts::genericErrorMsg(), error);
}

QCoro::Task<> SensorActionRunner::erase(ActionTarget target)
{
    QPointer self(this);
    tab_.setStatus(target, InProgressErase{});
    bool erased = false;
    std::optional<QString> error;
    try {
        // False or a runtime_error both end as FailureErase with the erase-failure text, the
        // exception message serving as details.
        erased = co_await gateway_.erase(target.sensor.device);
    } catch (const std::runtime_error& exception) {
        error = QString::fromUtf8(exception.what());
    }
    if (!self)
        co_return;
    if (erased)
        finish(target, SuccessErase{});
    else
        finish(target, FailureErase{}, AppTexts::eraseFailure(), error);
}

QCoro::Task<> SensorActionRunner::updateFirmware(ActionTarget target)
{
    QPointer self(this);
    tab_.setStatus(target, InProgressUpdate{});
    // Defaults to failure, so with no stored firmware package the update ends as FailureUpdate
    // with the failureUpdate text.
    UsbUpdateFirmwareResult result = UsbUpdateFirmwareFailure{};
    const std::optional<FirmwareInfo> package = tab_.firmwareInfo();
    // A stored name that is not a plain file name is refused before any path is built from it.
    if (package && !FileStorageService::isPlainFileName(package->fileName)) {
        // A damaged stored name never leads outside the application-support directory.
        const QString details = QStringLiteral("The stored firmware package name \"") + package->fileName +
                                QStringLiteral("\" is not a plain file name");
        log_.warning(details);
        result = UsbUpdateFirmwareFailure{std::nullopt, details};
    } else if (package) {
        const QString path = files_.appSupportFile(package->fileName);
        try {
            result = co_await gateway_.updateFirmware(target.sensor.device, path);
        } catch (const std::runtime_error& exception) {
            result = UsbUpdateFirmwareFailure{std::nullopt, QString::fromUtf8(exception.what())};
        }
    }
    if (!self)
        co_return;
    // A failure without its own message uses failureUpdate; any other result counts as success.
    if (const auto* failure = std::get_if<UsbUpdateFirmwareFailure>(&result))
        finish(target, FailureUpdate{}, failure->errorMsg.value_or(AppTexts::failureUpdate()), failure->errorDetails);
    else
        finish(target, SuccessUpdate{});
}
