#include "features/main/pages/sensors/sensor_lists.h"

#include "features/main/data/utils/sanitize_sensor_name.h"

#include <algorithm>

namespace SensorLists
{

using namespace ActionStatusCase;

const UsbDeviceDescription& noDevice()
{
    static const UsbDeviceDescription none;
    return none;
}

const Sensor* firstNamed(const QList<Sensor>& sensors, const QString& name)
{
    const auto found =
        std::find_if(sensors.begin(), sensors.end(), [&name](const Sensor& sensor) { return sensor.name == name; });
    return found == sensors.end() ? nullptr : &*found;
}

QList<Sensor> assigned(const QList<Assignment>& assignments, const QList<Athlete>& athletes,
                       const QList<Sensor>& previous)
{
    QList<Sensor> sensors;
    for (const Assignment& assignment : assignments) {
        const auto athlete = std::find_if(athletes.begin(), athletes.end(),
                                          [&assignment](const Athlete& a) { return a.id == assignment.athleteId; });
        if (athlete == athletes.end())
            continue;
        Sensor sensor;
        sensor.name = assignment.sensorName;
        sensor.device = noDevice();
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
            if (!tags.contains(tag))
                tags.append(tag);
        }
    }
    // Plain character-code order, not the locale's.
    std::stable_sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.name < b.name; });
    return tags;
}

Sensor fromScan(const ScanResult& result, const QList<Sensor>& live, const QList<Sensor>& assigned,
                const QDateTime& now)
{
    Sensor sensor;
    sensor.name = sanitizeSensorName(result.name);
    sensor.device = result.device;
    const Sensor* l = firstNamed(live, sensor.name);
    const Sensor* a = firstNamed(assigned, sensor.name);
    sensor.firmwareVersion = l && l->firmwareVersion ? l->firmwareVersion : (a ? a->firmwareVersion : std::nullopt);
    sensor.actionStatus = l ? l->actionStatus : (a ? a->actionStatus : ActionStatus{Idle{}});
    sensor.newlyConnectedDateTime = l ? l->newlyConnectedDateTime : (a ? a->newlyConnectedDateTime : now);
    return sensor;
}

QList<Sensor> assignedWithLive(const QList<Sensor>& assigned, const QList<Sensor>& live)
{
    QList<Sensor> merged;
    for (const Sensor& sensor : assigned) {
        const Sensor* connected = firstNamed(live, sensor.name);
        merged.append(connected ? connected->withAthlete(sensor.athlete).withLastSyncDateTime(sensor.lastSyncDateTime)
                                : sensor);
    }
    return merged;
}

QList<Sensor> withStatus(QList<Sensor> sensors, const QString& name, const ActionStatus& status)
{
    for (Sensor& sensor : sensors) {
        if (sensor.name != name)
            continue;
        sensor.actionStatus = status;
        if (std::holds_alternative<SuccessUpdate>(status))
            sensor.firmwareVersion.reset(); // the next scan pass reads the new version
    }
    return sensors;
}

QList<Sensor> successesToIdle(QList<Sensor> sensors, const QString& name)
{
    for (Sensor& sensor : sensors) {
        if (sensor.name == name && isSuccess(sensor.actionStatus))
            sensor.actionStatus = Idle{};
    }
    return sensors;
}

bool isSuccess(const ActionStatus& status)
{
    return std::holds_alternative<SuccessSync>(status) || std::holds_alternative<SuccessErase>(status) ||
           std::holds_alternative<SuccessUpdate>(status);
}

bool isFailure(const ActionStatus& status)
{
    return std::holds_alternative<FailureSync>(status) || std::holds_alternative<FailureErase>(status) ||
           std::holds_alternative<FailureUpdate>(status);
}

bool isQueued(const ActionStatus& status)
{
    return std::holds_alternative<QueuedSync>(status) || std::holds_alternative<QueuedErase>(status) ||
           std::holds_alternative<QueuedUpdate>(status);
}

} // namespace SensorLists
