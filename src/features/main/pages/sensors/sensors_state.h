#pragma once

#include "features/common/ui/semi_custom/plain_dropdown_item.h"
#include "features/main/models/autorun_action.h"
#include "features/main/models/firmware_info.h"
#include "features/main/models/sensor.h"
#include "features/main/models/tag.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The sensors tab's state: the live and assigned sensor lists with their statuses, the activity
// and auto-run choices, the kept firmware package and the page's flags. An immutable value; the
// derived members compute the lists and drop-down entries the screen draws.
struct SensorsState {
    bool isActionInProgress = false; // no operation of the tab sets it
    QString currentActivity;         // empty when none is stored
    QStringList activities;
    bool hasBluetoothPermission = true;
    bool isBluetoothOn = true;
    bool isScanning = false;
    QList<Sensor> liveSensors; // connected now, in scan order
    QList<Sensor> assignedSensors;
    bool initialScanTimeElapsed = false;
    std::optional<FirmwareInfo> firmwareInfo; // absent only when no package is kept
    AutorunAction currentAutorunAction = AutorunAction::none;
    std::optional<QString> customLogoPath;
    bool newVersionAvailable = false;
    QList<Tag> allTags;
    QList<Tag> selectedTags; // always empty

    static SensorsState initial(QString currentActivity, QStringList activities, QList<Sensor> assignedSensors,
                                std::optional<FirmwareInfo> firmwareInfo, AutorunAction currentAutorunAction,
                                std::optional<QString> customLogoPath, QList<Tag> allTags);

    bool operator==(const SensorsState&) const = default;
    // "SensorsState(isActionInProgress: false, currentActivity: Running, ..., selectedTags: [])"
    QString toString() const;

    bool canScan() const { return true; }
    QList<PlainDropdownItem<QString>> activityItems() const;
    // Absent when the current activity is not among the choices (e.g. none are stored).
    std::optional<PlainDropdownItem<QString>> currentActivityItem() const;
    // None, Sync then erase, Erase sensor data, Update firmware.
    static QList<PlainDropdownItem<AutorunAction>> autorunActionItems();
    PlainDropdownItem<AutorunAction> currentAutorunActionItem() const;
    // Connected sensors without an assignment to a known athlete, newest first.
    QList<Sensor> liveUnassignedSensors() const;
    // Assigned sensors that are connected, or that are syncing, updating or just succeeded at
    // one of these (they stay while unplugged); with the live device or none; newest first.
    QList<Sensor> visibleAssignedSensors() const;

    // Stable sort: sensors never seen connected first, then the most recently connected first.
    static QList<Sensor> sortSensors(QList<Sensor> sensors);
};
