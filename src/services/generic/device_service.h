#pragma once

#include "services/generic/device_info.h"

#include <QCoro/QCoroTask>

class FireService;

// Describes this computer: the installation id, "Linux " + the computer's name, the OS release,
// and the maker and model as the firmware's DMI tables report them. UI thread; owned by the registry.
class DeviceService final
{
public:
    // `dmiDir`: where the DMI identity files are read ("sys_vendor", "product_name").
    explicit DeviceService(FireService& fire, QString dmiDir = QStringLiteral("/sys/class/dmi/id"));

    // Fails when the installation id cannot be had.
    QCoro::Task<DeviceInfo> readInfo();

    // The machine part of the record, read from `dmiDir`; unreadable or blank values fall back
    // to "Unknown", an empty computer name to "Computer".
    static DeviceInfo describeMachine(const QString& computerName, const QString& osRelease, const QString& dmiDir);

private:
    FireService& fire_;
    QString dmiDir_;
};
