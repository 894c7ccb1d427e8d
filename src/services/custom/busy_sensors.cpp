#include "services/custom/busy_sensors.h"

const QString BusySensors::busyMessage = QStringLiteral("Sensor is busy with another command.");

std::optional<BusySensors::Claim> BusySensors::tryClaim(const UsbDevice& device)
{
    const QString key = keyOf(device);
    if (busy_->contains(key))
        return std::nullopt;
    busy_->insert(key);
    return std::optional<Claim>(std::in_place, busy_, key);
}

bool BusySensors::isBusy(const UsbDevice& device) const { return busy_->contains(keyOf(device)); }

QString BusySensors::keyOf(const UsbDevice& device)
{
    return QString::number(device.busNumber) + QLatin1Char(':') + device.identifier;
}
