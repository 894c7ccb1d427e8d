#pragma once

#include "services/custom/usb_access/usb_identity.h"

#include <QString>

// One attached USB device. A device is found again by its bus number and its address on that
// bus: addresses are unique only within one bus.
struct UsbDevice {
    QString identifier = {};       // the address on its bus, decimal, e.g. "7"
    quint16 vendorId = 0;          // 0 when the device descriptor could not be read
    quint16 productId = 0;         // 0 when the device descriptor could not be read
    quint8 configurationCount = 0; // 0 when the device descriptor could not be read
    quint8 busNumber = 0;
    UsbIdentity identity = {};

    bool operator==(const UsbDevice&) const = default;
    // "{identifier: 7, vendorId: 6421, productId: 20995, configurationCount: 1}"
    QString toString() const;
};

size_t qHash(const UsbDevice& device, size_t seed = 0);
