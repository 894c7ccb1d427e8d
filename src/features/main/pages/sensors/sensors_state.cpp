/*
 * Builds the sensors tab's state value and derives what the screen draws from it. initial fills
 * the stored fields and leaves the flags and the live list at their defaults; toString writes
 * every field for the log. The item builders turn activities and auto-run actions into drop-down
 * entries. liveUnassignedSensors and visibleAssignedSensors split the sensors by matching names
 * between the live and assigned lists, and both return their result through sortSensors.
 */
#include "features/main/pages/sensors/sensors_state.h"

#include "app/app_texts.h"
#include "features/common/utils/text_form.h"
#include "features/main/pages/sensors/sensor_lists.h"

#include <algorithm>

namespace
{

// An unplugged assigned sensor still shows while a sync or firmware update runs or after it
// succeeds, so its outcome stays on screen. Any other kind or phase drops it.
bool staysVisibleWhileUnplugged(const ActionStatus& status)
{
    const ActionStage stage = stageOf(status);
    return (stage.kind == ActionKind::sync || stage.kind == ActionKind::update) &&
           (stage.phase == ActionPhase::running || stage.phase == ActionPhase::succeeded);
}

QString autorunLabel(AutorunAction action)
{
    switch (action) {
    case AutorunAction::none:
        return AppTexts::none();
    case AutorunAction::syncThenErase:
        return AppTexts::syncErase();
    case AutorunAction::erase:
        return AppTexts::erase();
    case AutorunAction::updateFirmware:
        return AppTexts::updateFirmware();
    }
    // Reached only for a value outside the four cases above.
    Q_UNREACHABLE();
    return {};
}

} // namespace

SensorsState SensorsState::initial(QString currentActivity, QStringList activities, QList<Sensor> assignedSensors,
                                   std::optional<FirmwareInfo> firmwareInfo, AutorunAction currentAutorunAction,
                                   std::optional<QString> customLogoPath, QList<Tag> allTags)
{
    SensorsState state;
    state.currentActivity = std::move(currentActivity);
    state.activities = std::move(activities);
    state.assignedSensors = std::move(assignedSensors);
    state.firmwareInfo = std::move(firmwareInfo);
    state.currentAutorunAction = currentAutorunAction;
    state.customLogoPath = std::move(customLogoPath);
    state.allTags = std::move(allTags);
    return state;
}

QString SensorsState::toString() const
{
    return TextForm::Builder(QStringLiteral("SensorsState"))
        .field("isActionInProgress", isActionInProgress)
        .field("currentActivity", currentActivity)
        .field("activities", activities)
        .field("hasBluetoothPermission", hasBluetoothPermission)
        .field("isBluetoothOn", isBluetoothOn)
        .field("isScanning", isScanning)
        .field("liveSensors", liveSensors)
        .field("assignedSensors", assignedSensors)
        .field("initialScanTimeElapsed", initialScanTimeElapsed)
        .field("firmwareInfo", firmwareInfo)
        .field("currentAutorunAction", ::toString(currentAutorunAction))
        .field("customLogoPath", customLogoPath)
        .field("newVersionAvailable", newVersionAvailable)
        .field("allTags", allTags)
        .field("selectedTags", selectedTags)
        .str();
}

QList<PlainDropdownItem<QString>> SensorsState::activityItems() const
{
    QList<PlainDropdownItem<QString>> items;
    // Each activity serves as both the value and the label of its entry.
    for (const QString& activity : activities)
        items.append({activity, activity});
    return items;
}

std::optional<PlainDropdownItem<QString>> SensorsState::currentActivityItem() const
{
    // Matched by exact string: an activity missing from the list gives no selection.
    if (!activities.contains(currentActivity))
        return std::nullopt;
    return PlainDropdownItem<QString>{currentActivity, currentActivity};
}

QList<PlainDropdownItem<AutorunAction>> SensorsState::autorunActionItems()
{
    QList<PlainDropdownItem<AutorunAction>> items;
    // The drop-down lists the four actions in this fixed order.
    for (AutorunAction action :
         {AutorunAction::none, AutorunAction::syncThenErase, AutorunAction::erase, AutorunAction::updateFirmware})
        items.append({action, autorunLabel(action)});
    return items;
}

PlainDropdownItem<AutorunAction> SensorsState::currentAutorunActionItem() const
{
    return {currentAutorunAction, autorunLabel(currentAutorunAction)};
}

QList<Sensor> SensorsState::liveUnassignedSensors() const
{
    QList<Sensor> unassigned;
    for (const Sensor& sensor : liveSensors) {
        // Matching is by name only: a live sensor whose name is among the assigned ones is left to
        // visibleAssignedSensors, so no sensor appears in both lists.
        if (!SensorLists::firstNamed(assignedSensors, sensor.name))
            unassigned.append(sensor);
    }
    return sortSensors(std::move(unassigned));
}

QList<Sensor> SensorsState::visibleAssignedSensors() const
{
    QList<Sensor> visible;
    for (const Sensor& sensor : assignedSensors) {
        // When names repeat, the first live sensor with that name supplies the device.
        const Sensor* live = SensorLists::firstNamed(liveSensors, sensor.name);
        if (!live && !staysVisibleWhileUnplugged(sensor.actionStatus))
            continue;
        // The assigned record keeps its statuses but takes the live device, or
        // SensorLists::noDevice() when unplugged.
        visible.append(sensor.withDevice(live ? live->device : SensorLists::noDevice()));
    }
    return sortSensors(std::move(visible));
}

QList<Sensor> SensorsState::sortSensors(QList<Sensor> sensors)
{
    // stable_sort keeps the incoming order among ties, so untimed sensors, and sensors connected
    // at the same moment, stay in list order.
    std::stable_sort(sensors.begin(), sensors.end(), [](const Sensor& a, const Sensor& b) {
        const bool aHasTime = a.newlyConnectedDateTime.isValid();
        const bool bHasTime = b.newlyConnectedDateTime.isValid();
        if (aHasTime != bHasTime)
            return !aHasTime;
        // Both timed: the later time comes first, so 10:05 sorts before 10:00. Both untimed: this
        // gives false, so they count as equal.
        return aHasTime && a.newlyConnectedDateTime > b.newlyConnectedDateTime;
    });
    return sensors;
}
