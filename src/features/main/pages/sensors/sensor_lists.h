#pragma once

#include "features/main/models/assignment.h"
#include "features/main/models/athlete.h"
#include "features/main/models/autorun_action.h"
#include "features/main/models/firmware_info.h"
#include "features/main/models/sensor.h"
#include "services/custom/scan_result.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

// The list rules of the sensors tab, kept apart from its timing: building the assigned list,
// merging a scan list with what is known, and finding the entries of one sensor. Cleaned names
// may repeat, so a connected sensor is told apart by its name and its device's bus and address;
// an assignment (one per name) shows the first live entry of its name.
namespace SensorLists
{

// The device of a sensor that is not connected; one shared value, so such sensors compare equal
// from one state to the next.
const UsbDeviceDescription& noDevice();

const Sensor* firstNamed(const QList<Sensor>& sensors, const QString& name);

// One sensor per assignment whose athlete is known, in assignment order, keeping the version,
// status and first-seen time of the entry of that name in `previous`.
QList<Sensor> assigned(const QList<Assignment>& assignments, const QList<Athlete>& athletes,
                       const QList<Sensor>& previous);

// Every tag of the athletes once (same id and name), sorted by name in character-code order.
QList<Tag> allTags(const QList<Athlete>& athletes);

// A sensor an action was asked for. `mayHaveMoved`: no other connected sensor carried its name
// then, so the only sensor of that name found later at a new address is taken to be this one.
struct ActionTarget {
    Sensor sensor;
    bool mayHaveMoved = true;
};

// The target of an action on `sensor`, as the live list stands now.
ActionTarget targetOf(const QList<Sensor>& live, const Sensor& sensor);

// "A1B2@1:7": the sensor's name, bus and address, which tell connected sensors apart.
QString addressKey(const Sensor& sensor);

// The entry of the sensor's name at the sensor's bus and address; a device without an address
// (a sensor that is not connected) is found nowhere.
const Sensor* atAddress(const QList<Sensor>& sensors, const Sensor& sensor);

// The live entry the target stands for: the one at its address, else, when it may have moved,
// the only entry of its name (plugged in again at a new address); none otherwise.
const Sensor* liveEntryOf(const QList<Sensor>& live, const ActionTarget& target);

// What one scan list makes of the lists. Each scan entry takes the version, status and first-seen
// time of the live entry at its address, else of the live entry of its name when that name is on
// one sensor before and after (plugged in again), else of its assigned entry when no sensor of its
// name was connected (else none, idle, now). An assigned sensor no longer connected goes from a
// failure back to idle.
struct ScanMerge {
    QList<Sensor> live;
    QList<Sensor> assigned;
    QList<Sensor> newIdle; // connected by this list with status idle, in scan order
};
ScanMerge merge(const QList<ScanResult>& results, const QList<Sensor>& live, const QList<Sensor>& assigned,
                const QDateTime& now);

// Changes the target's entries: its live entry, and the assigned entry of its name when that one
// shows it (the first live entry of the name, or no sensor of the name is connected).
void changeEntries(QList<Sensor>& live, QList<Sensor>& assigned, const ActionTarget& target,
                   const std::function<void(Sensor&)>& change);

// Gives the target's entries that have no version yet the version just read.
void fillVersion(QList<Sensor>& live, QList<Sensor>& assigned, const ActionTarget& target,
                 const std::optional<QString>& version);

// What the auto-run choice asks of a newly connected sensor: a sync of an assigned sensor (carrying
// its athlete), an erase, or an update when the kept package is newer than its version.
struct AutorunStep {
    ActionKind kind;
    Sensor sensor;
};
std::optional<AutorunStep> autorunStep(AutorunAction action, const Sensor& connected, const QList<Sensor>& assigned,
                                       const std::optional<FirmwareInfo>& package);

// Sets the status; a successful update also clears the version.
void setStatus(Sensor& sensor, const ActionStatus& status);

} // namespace SensorLists
