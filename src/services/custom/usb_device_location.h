#pragma once

#include "services/custom/usb_access/usb_device.h"

// Where a command session finds its device: the ids, the bus and the address on that bus.
// Addresses repeat across buses, so the bus number is part of the location.
struct UsbDeviceLocation {
    quint16 vendorId = 0;
    quint16 productId = 0;
    quint8 busNumber = 0;
    QString identifier = {}; // the address on the bus, decimal

    static UsbDeviceLocation of(const UsbDevice& device)
    {
        return {device.vendorId, device.productId, device.busNumber, device.identifier};
    }
    bool operator==(const UsbDeviceLocation&) const = default;
    // "UsbDeviceLocation(vendorId: 6421, productId: 20995, busNumber: 1, identifier: 7)"
    QString toString() const;
};
