/*
 * Shared sensor builders for the list-rule tests: one fixed time, a named sensor, a connected one
 * with a device identifier, an assigned copy and a name list.
 */
#pragma once

#include "features/main/models/sensor.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

// Sensor values for the tests of the sensors tab's pure list and state rules.
namespace SensorValues
{

inline const QDateTime t0(QDate(2024, 3, 5), QTime(14, 0));

inline Sensor sensor(const QString& name, ActionStatus status = ActionStatusCase::Idle{}, QDateTime seen = t0)
{
    Sensor s;
    s.name = name;
    s.actionStatus = status;
    s.newlyConnectedDateTime = seen;
    return s;
}

inline Sensor connected(const QString& name, const QString& identifier, QDateTime seen = t0)
{
    // Always starts Idle; tests set a status afterwards with withActionStatus.
    Sensor s = sensor(name, ActionStatusCase::Idle{}, seen);
    s.device.device.identifier = identifier;
    return s;
}

inline Sensor assignedTo(Sensor s)
{
    // Works on a copy and attaches one fixed athlete.
    s.athlete =
        Athlete{QStringLiteral("ath-1"), QStringLiteral("a@example.com"), QStringLiteral("A"), QStringLiteral("B"), {}};
    return s;
}

inline QStringList names(const QList<Sensor>& sensors)
{
    QStringList result;
    for (const Sensor& s : sensors)
        result << s.name;
    return result;
}

} // namespace SensorValues
