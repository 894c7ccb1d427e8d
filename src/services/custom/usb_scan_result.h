#pragma once

#include "services/custom/usb_access/usb_device_description.h"

#include <QString>

// One sensor of the USB service's scan list.
struct UsbScanResult {
    QString name; // the product string
    UsbDeviceDescription deviceDescription;

    bool operator==(const UsbScanResult&) const = default;
    // "UsbScanResult(name: Tavrick_A1B2, deviceDescription: {device: {...}, ...})"
    QString toString() const;
};

size_t qHash(const UsbScanResult& result, size_t seed = 0);
