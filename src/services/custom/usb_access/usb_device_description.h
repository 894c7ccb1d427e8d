#pragma once

#include "services/custom/usb_access/usb_device.h"

#include <optional>

// A device with its string descriptors; the rest of the system names a sensor by this record.
// A string is absent when the device did not open, its descriptor could not be read, or the
// string read gave no characters.
struct UsbDeviceDescription {
    UsbDevice device = {};
    std::optional<QString> manufacturer = std::nullopt;
    std::optional<QString> product = std::nullopt;
    std::optional<QString> serialNumber = std::nullopt;
    UsbIdentity identity = {};

    bool operator==(const UsbDeviceDescription&) const = default;
    // "{device: {identifier: 7, ...}, manufacturer: Maker, product: Tavrick_A1B2, serialNumber: null}"
    QString toString() const;
};

size_t qHash(const UsbDeviceDescription& description, size_t seed = 0);
