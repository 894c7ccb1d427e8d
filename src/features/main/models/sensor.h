#pragma once

#include "features/main/models/action_status.h"
#include "features/main/models/athlete.h"
#include "services/custom/usb_access/usb_device_description.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One connected sensor as the screens see it. `name` is already cleaned by sanitizeSensorName.
// `device` compares by its own equality, which is identity for USB records.
struct Sensor {
    QString name;
    UsbDeviceDescription device;
    std::optional<int> rssi; // always absent on USB
    std::optional<QString> firmwareVersion;
    ActionStatus actionStatus = ActionStatusCase::Idle{};
    QDateTime newlyConnectedDateTime;
    std::optional<Athlete> athlete;
    std::optional<QDateTime> lastSyncDateTime;

    bool isAssigned() const { return athlete.has_value(); }
    // Both would depend on the signal strength, which sensors on USB do not report.
    bool isFarAway() const { return false; }
    bool isCloseEnough() const { return true; }

    // Copies with one field replaced; passing std::nullopt sets an optional field to absent.
    Sensor withName(QString value) const;
    Sensor withDevice(UsbDeviceDescription value) const;
    Sensor withRssi(std::optional<int> value) const;
    Sensor withFirmwareVersion(std::optional<QString> value) const;
    Sensor withActionStatus(ActionStatus value) const;
    Sensor withNewlyConnectedDateTime(QDateTime value) const;
    Sensor withAthlete(std::optional<Athlete> value) const;
    Sensor withLastSyncDateTime(std::optional<QDateTime> value) const;

    bool operator==(const Sensor&) const = default;
    QString toString() const;
};

size_t qHash(const Sensor& sensor, size_t seed = 0);
