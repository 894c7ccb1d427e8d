#pragma once

#include "features/main/models/assignment.h"
#include "features/main/models/athlete.h"
#include "features/main/models/sensor.h"
#include "services/custom/scan_result.h"

#include <QDateTime>
#include <QList>

// The list rules of the sensors tab, kept apart from its timing: building the assigned list,
// merging one scan entry with what is known of its name, and status changes by name. A sensor
// is keyed by its cleaned name; every lookup finds the first entry of that name.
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

// A connected sensor from its scan entry: cleaned name, the entry's device, and the version,
// status and first-seen time of its live entry, else of its assigned entry (else none, idle, now).
Sensor fromScan(const ScanResult& result, const QList<Sensor>& live, const QList<Sensor>& assigned,
                const QDateTime& now);

// The assigned list with each connected sensor's live entry in place of its own (keeping the
// athlete and last-sync time).
QList<Sensor> assignedWithLive(const QList<Sensor>& assigned, const QList<Sensor>& live);

// Every entry of that name gets the status; a successful update also clears the version.
QList<Sensor> withStatus(QList<Sensor> sensors, const QString& name, const ActionStatus& status);

// Every entry of that name whose status is a success goes back to idle.
QList<Sensor> successesToIdle(QList<Sensor> sensors, const QString& name);

bool isSuccess(const ActionStatus& status);
bool isFailure(const ActionStatus& status);
bool isQueued(const ActionStatus& status);

} // namespace SensorLists
