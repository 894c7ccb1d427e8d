/*
 * Keeps the claimed sensor keys in one set behind a mutex, shared with every Claim, so a key
 * leaves the set only when its Claim is destroyed, on whatever thread that happens.
 */
#include "services/custom/busy_sensors.h"

const QString BusySensors::busyMessage = QStringLiteral("Sensor is busy with another command.");

BusySensors::Claim::~Claim()
{
    const QMutexLocker lock(&keys_->mutex);
    keys_->busy.remove(key_);
}

std::shared_ptr<BusySensors::Claim> BusySensors::tryClaim(const UsbDevice& device)
{
    const QString key = keyOf(device);
    const QMutexLocker lock(&keys_->mutex);
    if (keys_->busy.contains(key))
        return nullptr;
    keys_->busy.insert(key);
    return std::make_shared<Claim>(keys_, key);
}

bool BusySensors::isBusy(const UsbDevice& device) const
{
    const QMutexLocker lock(&keys_->mutex);
    return keys_->busy.contains(keyOf(device));
}

QString BusySensors::keyOf(const UsbDevice& device)
{
    // Bus 3 with identifier "5" gives "3:5", so equal identifiers on different buses stay apart.
    return QString::number(device.busNumber) + QLatin1Char(':') + device.identifier;
}
