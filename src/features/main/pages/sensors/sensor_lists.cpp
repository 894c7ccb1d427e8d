/*
 * Pure functions on the sensors tab's two lists: live sensors found by scans, each with its USB
 * device, and assigned sensors built from assignments and athletes. Entries are matched by name
 * and, where the device location is known, by address. Several live sensors may share a name, and
 * then an assigned entry mirrors only the first of them. merge() carries firmware version, action
 * status and connection time across a scan. changeEntries() applies one change to an action
 * target's live entry and to the assigned entry showing it. autorunStep() picks the action an
 * autorun setting asks for on a connected sensor.
 */
#include "features/main/pages/sensors/sensor_lists.h"

#include "features/main/data/utils/is_firmware_version_higher.h"
#include "features/main/data/utils/sanitize_sensor_name.h"
#include "services/custom/usb_device_location.h"

#include <algorithm>

namespace SensorLists
{

using namespace ActionStatusCase;

namespace
{

qsizetype countNamed(const QList<Sensor>& sensors, const QString& name)
{
    return std::count_if(sensors.begin(), sensors.end(), [&name](const Sensor& sensor) { return sensor.name == name; });
}

// The assigned list with each connected sensor's live entry in place of its own (keeping the
// athlete and last-sync time).
QList<Sensor> assignedWithLive(const QList<Sensor>& assigned, const QList<Sensor>& live)
{
    QList<Sensor> merged;
    for (const Sensor& sensor : assigned) {
        // Matched by name only, so with two live sensors of one name the assigned entry mirrors
        // the first.
        const Sensor* connected = firstNamed(live, sensor.name);
        merged.append(connected ? connected->withAthlete(sensor.athlete).withLastSyncDateTime(sensor.lastSyncDateTime)
                                : sensor);
    }
    return merged;
}

} // namespace

// One shared empty description for assigned entries, which have no device of their own.
const UsbDeviceDescription& noDevice()
{
    static const UsbDeviceDescription none;
    return none;
}

const Sensor* firstNamed(const QList<Sensor>& sensors, const QString& name)
{
    const auto found =
        std::find_if(sensors.begin(), sensors.end(), [&name](const Sensor& sensor) { return sensor.name == name; });
    // The pointer points into the list, so it stays valid only until that list is changed.
    return found == sensors.end() ? nullptr : &*found;
}

QList<Sensor> assigned(const QList<Assignment>& assignments, const QList<Athlete>& athletes,
                       const QList<Sensor>& previous)
{
    QList<Sensor> sensors;
    for (const Assignment& assignment : assignments) {
        const auto athlete = std::find_if(athletes.begin(), athletes.end(),
                                          [&assignment](const Athlete& a) { return a.id == assignment.athleteId; });
        // An assignment whose athlete is not in the list gives no entry.
        if (athlete == athletes.end())
            continue;
        Sensor sensor;
        sensor.name = assignment.sensorName;
        sensor.device = noDevice();
        // Status, version and connection time carry over by name from the previous assigned list,
        // while the athlete and last sync come fresh from the assignment.
        if (const Sensor* known = firstNamed(previous, assignment.sensorName)) {
            sensor.firmwareVersion = known->firmwareVersion;
            sensor.actionStatus = known->actionStatus;
            sensor.newlyConnectedDateTime = known->newlyConnectedDateTime;
        }
        sensor.athlete = *athlete;
        sensor.lastSyncDateTime = assignment.lastSyncDateTime;
        sensors.append(sensor);
    }
    return sensors;
}

QList<Tag> allTags(const QList<Athlete>& athletes)
{
    QList<Tag> tags;
    for (const Athlete& athlete : athletes) {
        for (const Tag& tag : athlete.tags) {
            // Duplicates are dropped by Tag equality, keeping the first one seen; the stable sort
            // then keeps that order among equal names.
            if (!tags.contains(tag))
                tags.append(tag);
        }
    }
    // Plain character-code order, not the locale's.
    std::stable_sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.name < b.name; });
    return tags;
}

ActionTarget targetOf(const QList<Sensor>& live, const Sensor& sensor)
{
    // With at most one live sensor of the name, the action may follow the sensor to a new address;
    // with two it stays bound to its own address.
    return {sensor, countNamed(live, sensor.name) <= 1};
}

QString addressKey(const Sensor& sensor)
{
    // Gives the form name@bus:identifier, so namesakes on different devices get different keys.
    return sensor.name + QLatin1Char('@') + QString::number(sensor.device.device.busNumber) + QLatin1Char(':') +
           sensor.device.device.identifier;
}

const Sensor* atAddress(const QList<Sensor>& sensors, const Sensor& sensor)
{
    const UsbDeviceLocation location = UsbDeviceLocation::of(sensor.device.device);
    // Without a known location no address can match, and the caller falls back to its name rules.
    if (location.identifier.isEmpty())
        return nullptr;
    const auto found = std::find_if(sensors.begin(), sensors.end(), [&](const Sensor& entry) {
        return entry.name == sensor.name && UsbDeviceLocation::of(entry.device.device) == location;
    });
    return found == sensors.end() ? nullptr : &*found;
}

const Sensor* liveEntryOf(const QList<Sensor>& live, const ActionTarget& target)
{
    if (const Sensor* entry = atAddress(live, target.sensor))
        return entry;
    // Falls back to the name only if the target may move and exactly one live sensor has that
    // name. A sensor replugged at a new port with no namesake is still found; with two of that
    // name, neither is.
    return target.mayHaveMoved && countNamed(live, target.sensor.name) == 1 ? firstNamed(live, target.sensor.name)
                                                                            : nullptr;
}

ScanMerge merge(const QList<ScanResult>& results, const QList<Sensor>& live, const QList<Sensor>& assigned,
                const QDateTime& now)
{
    QList<Sensor> scanned;
    for (const ScanResult& result : results) {
        Sensor sensor;
        sensor.name = sanitizeSensorName(result.name);
        sensor.device = result.device;
        scanned.append(sensor);
    }
    ScanMerge merged;
    for (Sensor sensor : scanned) {
        const Sensor* previous = atAddress(live, sensor);
        // A sensor at a new address inherits its old entry only when its name is unique in both
        // the old and the new scan; otherwise it counts as new.
        if (!previous && countNamed(live, sensor.name) == 1 && countNamed(scanned, sensor.name) == 1)
            previous = firstNamed(live, sensor.name);
        // The assigned entry shows the first live entry of its name.
        const Sensor* a = firstNamed(assigned, sensor.name);
        // Also true when the name had no live entry before (both null), so a sensor that was only
        // assigned takes over that entry's status and version.
        const bool shownByAssigned = a && firstNamed(live, sensor.name) == previous;
        const Sensor* known = previous ? previous : (shownByAssigned ? a : nullptr);
        // The version comes from the previous live entry when it has one, else from the assigned
        // entry that showed it.
        sensor.firmwareVersion = previous && previous->firmwareVersion
                                     ? previous->firmwareVersion
                                     : (shownByAssigned ? a->firmwareVersion : std::nullopt);
        sensor.actionStatus = known ? known->actionStatus : ActionStatus{Idle{}};
        sensor.newlyConnectedDateTime = known ? known->newlyConnectedDateTime : now;
        // Only a sensor with no previous live entry and no pending action goes to newIdle, with a
        // fresh connection time.
        if (!previous && stageOf(sensor.actionStatus).phase == ActionPhase::idle) {
            sensor.newlyConnectedDateTime = now;
            merged.newIdle.append(sensor);
        }
        merged.live.append(sensor);
    }
    // Rebuilt from the new live list, so each assigned entry mirrors the first namesake found by
    // this scan.
    merged.assigned = assignedWithLive(assigned, merged.live);
    // A failure leaves with the last connected sensor of its name.
    for (Sensor& entry : merged.assigned) {
        // Gone means the name was live before this scan and is not now.
        const bool gone = firstNamed(live, entry.name) && !firstNamed(merged.live, entry.name);
        if (gone && stageOf(entry.actionStatus).phase == ActionPhase::failed)
            entry.actionStatus = Idle{};
    }
    return merged;
}

void changeEntries(QList<Sensor>& live, QList<Sensor>& assigned, const ActionTarget& target,
                   const std::function<void(Sensor&)>& change)
{
    const Sensor* entry = liveEntryOf(live, target);
    // Computed before change() runs. It is also true when there is no live entry and no namesake
    // (both null), so an action on an unconnected assigned sensor still reaches its assigned
    // entry.
    const bool assignedShowsIt = entry == firstNamed(live, target.sensor.name);
    if (entry) {
        const qsizetype index = entry - live.constData(); // before the list detaches
        change(live[index]);
    }
    if (!assignedShowsIt)
        return;
    // Every assigned entry of the name gets the change.
    for (Sensor& sensor : assigned) {
        if (sensor.name == target.sensor.name)
            change(sensor);
    }
}

void fillVersion(QList<Sensor>& live, QList<Sensor>& assigned, const ActionTarget& target,
                 const std::optional<QString>& version)
{
    changeEntries(live, assigned, target, [&version](Sensor& entry) {
        // A version already known is kept; only a missing one is filled in.
        if (!entry.firmwareVersion)
            entry.firmwareVersion = version;
    });
}

std::optional<AutorunStep> autorunStep(AutorunAction action, const Sensor& connected, const QList<Sensor>& assigned,
                                       const std::optional<FirmwareInfo>& package)
{
    switch (action) {
    case AutorunAction::none:
        return std::nullopt;
    case AutorunAction::syncThenErase: {
        // Only an assigned sensor has an athlete to sync for.
        const Sensor* entry = firstNamed(assigned, connected.name);
        if (!entry)
            return std::nullopt;
        // The step carries the assigned athlete and last sync, so the sync knows whom it runs for.
        return AutorunStep{ActionKind::sync,
                           connected.withAthlete(entry->athlete).withLastSyncDateTime(entry->lastSyncDateTime)};
    }
    case AutorunAction::erase:
        return AutorunStep{ActionKind::erase, connected};
    case AutorunAction::updateFirmware:
        // Same test as the card's update offer: the sensor's version must be known and the package
        // higher.
        if (connected.firmwareVersion && package &&
            isFirmwareVersionHigher(package->version, *connected.firmwareVersion))
            return AutorunStep{ActionKind::update, connected};
        return std::nullopt;
    }
    // Reached only for a value outside the listed enumerators.
    return std::nullopt;
}

void setStatus(Sensor& sensor, const ActionStatus& status)
{
    sensor.actionStatus = status;
    // Dropping the old version also stops the card offering the update until a new version is
    // read.
    if (stageOf(status) == ActionStage{ActionKind::update, ActionPhase::succeeded})
        sensor.firmwareVersion.reset(); // the next scan pass reads the new version
}

} // namespace SensorLists
