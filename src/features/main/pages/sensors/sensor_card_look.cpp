/*
 * Maps a sensor's action status, assignment and last-sync time to what its card shows: colour,
 * icon, label, the tap the action area offers and the status line. It also tells whether the kept
 * firmware package is newer than the sensor's version. SensorCardLook::of handles every
 * ActionStatus case in one when() call. All queued kinds share one look, and busy and failed kinds
 * share builders that fix their colour.
 */
#include "features/main/pages/sensors/sensor_card_look.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "features/main/data/utils/is_firmware_version_higher.h"
#include "features/main/pages/sensors/relative_time.h"

QString lastSyncText(const Sensor& sensor, const QDateTime& now)
{
    if (!sensor.lastSyncDateTime)
        return QStringLiteral("--");
    return AppTexts::lastSync(timeAgo(*sensor.lastSyncDateTime, now));
}

bool isFirmwareUpdateAvailable(const Sensor& sensor, const std::optional<FirmwareInfo>& kept)
{
    // False when either version is unknown, so a sensor whose version has not been read never
    // offers an update.
    return sensor.firmwareVersion && kept && isFirmwareVersionHigher(kept->version, *sensor.firmwareVersion);
}

SensorCardLook SensorCardLook::of(const Sensor& sensor, const QDateTime& now)
{
    using namespace ActionStatusCase;
    using I = Icon;
    const QString lastSync = lastSyncText(sensor, now);
    // Every queued kind looks the same, and a tap on it withdraws the waiting action.
    const SensorCardLook queuedLook{AppColors::queued, I::queued, AppTexts::queued(), Tap::unqueue, lastSync, {}};
    const auto busy = [&](const QString& label) {
        return SensorCardLook{AppColors::primary, I::spinner, label, Tap::none, lastSync, {}};
    };
    const auto failed = [](Icon icon, const QString& label, Tap tap, const QString& line) {
        return SensorCardLook{AppColors::red, icon, label, tap, line, {}};
    };
    return when(
        sensor.actionStatus,
        [&](const Idle&) {
            // Idle, an assigned sensor offers sync; an unassigned one offers assign, in mustard.
            return sensor.isAssigned()
                       ? SensorCardLook{AppColors::primary, I::sync, AppTexts::sync(), Tap::sync, lastSync, {}}
                       : SensorCardLook{AppColors::mustard, I::assign, AppTexts::assign(), Tap::assign, lastSync, {}};
        },
        [&](const QueuedSync&) { return queuedLook; }, [&](const QueuedErase&) { return queuedLook; },
        [&](const QueuedUpdate&) { return queuedLook; },
        [&](const InProgressSync& progress) {
            SensorCardLook look = busy(AppTexts::syncing());
            // The bar appears only when the expected size is known and at least 1, which also
            // rules out a division by zero; 300 of 1200 bytes gives 0.25.
            if (progress.numExpectedBytes && *progress.numExpectedBytes >= 1)
                look.progress = static_cast<double>(progress.numReceivedBytes) / *progress.numExpectedBytes;
            return look;
        },
        [&](const InProgressErase&) { return busy(AppTexts::erasing()); },
        [&](const InProgressUpdate&) { return busy(AppTexts::updating()); },
        [&](const SuccessSync& success) {
            // A sync that found no data warns in mustard and shows that note in place of the
            // last-sync line.
            return success.hasDataAvailable
                       ? SensorCardLook{AppColors::success, I::done, {}, Tap::none, lastSync, {}}
                       : SensorCardLook{AppColors::mustard, I::warning, {}, Tap::none, AppTexts::noDataToSync(), {}};
        },
        [&](const SuccessErase&) {
            return SensorCardLook{AppColors::success, I::done, {}, Tap::none, AppTexts::successErase(), {}};
        },
        [&](const SuccessUpdate&) {
            return SensorCardLook{AppColors::success, I::done, {}, Tap::none, AppTexts::successUpdate(), {}};
        },
        [&](const FailureSync&) {
            // Retry is offered only to an assigned sensor, as in the idle case; failed erases and
            // updates offer no tap.
            return failed(I::retry, AppTexts::tryAgain(), sensor.isAssigned() ? Tap::sync : Tap::none,
                          AppTexts::failureSync());
        },
        [&](const FailureErase&) { return failed(I::error, AppTexts::error(), Tap::none, AppTexts::failureErase()); },
        [&](const FailureUpdate&) {
            return failed(I::error, AppTexts::error(), Tap::none, AppTexts::failureUpdate());
        });
}
