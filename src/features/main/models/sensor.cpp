/*
 * Implements the Sensor record's copy-with helpers, its text form and its hash. Every with* method
 * goes through one template, `replaced`, which copies the sensor and assigns one member through a
 * pointer to member. Each helper is therefore one line, and the original sensor is never changed.
 */
#include "features/main/models/sensor.h"

#include "features/common/utils/text_form.h"
#include "features/main/models/record_hash.h"

namespace
{

// Field is deduced from the member pointer and Value from the argument, so any value assignable to
// that member is accepted.
template <typename Field, typename Value> Sensor replaced(const Sensor& sensor, Field Sensor::*field, Value value)
{
    Sensor copy = sensor;
    copy.*field = std::move(value);
    return copy;
}

} // namespace

Sensor Sensor::withName(QString value) const
{
    return replaced(*this, &Sensor::name, std::move(value));
}
Sensor Sensor::withDevice(UsbDeviceDescription value) const
{
    return replaced(*this, &Sensor::device, std::move(value));
}
Sensor Sensor::withRssi(std::optional<int> value) const
{
    // The rssi is a small optional int, so it is passed on without a move.
    return replaced(*this, &Sensor::rssi, value);
}
Sensor Sensor::withFirmwareVersion(std::optional<QString> value) const
{
    return replaced(*this, &Sensor::firmwareVersion, std::move(value));
}
Sensor Sensor::withActionStatus(ActionStatus value) const
{
    return replaced(*this, &Sensor::actionStatus, std::move(value));
}
Sensor Sensor::withNewlyConnectedDateTime(QDateTime value) const
{
    return replaced(*this, &Sensor::newlyConnectedDateTime, std::move(value));
}
Sensor Sensor::withAthlete(std::optional<Athlete> value) const
{
    return replaced(*this, &Sensor::athlete, std::move(value));
}
Sensor Sensor::withLastSyncDateTime(std::optional<QDateTime> value) const
{
    return replaced(*this, &Sensor::lastSyncDateTime, std::move(value));
}

QString Sensor::toString() const
{
    return TextForm::Builder(QStringLiteral("Sensor"))
        .field("name", name)
        .field("device", device)
        .field("rssi", rssi)
        .field("firmwareVersion", firmwareVersion)
        .field("actionStatus", ::toString(actionStatus))
        .field("newlyConnectedDateTime", newlyConnectedDateTime)
        .field("athlete", athlete)
        .field("lastSyncDateTime", lastSyncDateTime)
        .str();
}

size_t qHash(const Sensor& sensor, size_t seed)
{
    // Optional members go through RecordHash::optional. actionStatus is hashed by the qHash that
    // argument-dependent lookup finds in ActionStatusCase.
    return qHashMulti(seed, RecordHash::kind("Sensor"), sensor.name, sensor.device, RecordHash::optional(sensor.rssi),
                      RecordHash::optional(sensor.firmwareVersion), sensor.actionStatus, sensor.newlyConnectedDateTime,
                      RecordHash::optional(sensor.athlete), RecordHash::optional(sensor.lastSyncDateTime));
}
