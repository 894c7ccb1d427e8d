#pragma once

#include "services/custom/usb_access/usb_device_description.h"

#include <QString>

#include <optional>

// One sensor of a scan list, independent of how it is connected.
struct ScanResult {
    QString name;                // the sensor's product string
    UsbDeviceDescription device; // what every later command takes
    std::optional<int> rssi;     // signal strength; always absent for USB

    bool operator==(const ScanResult&) const = default;
    // "ScanResult(name: Tavrick_A1B2, device: {device: {...}, ...}, rssi: null)"
    QString toString() const;
};

size_t qHash(const ScanResult& result, size_t seed = 0);
