#pragma once

#include "services/custom/usb_access/usb_identity.h"

#include <QString>

// One endpoint of an interface's alternate setting, decoded from bEndpointAddress.
struct UsbEndpoint {
    static constexpr quint8 directionOut = 0x00;
    static constexpr quint8 directionIn = 0x80;

    quint8 endpointNumber = 0; // 0..15
    quint8 direction = directionOut;
    UsbIdentity identity = {};

    // The address a transfer uses: number OR direction.
    quint8 address() const { return quint8(endpointNumber | direction); }
    bool operator==(const UsbEndpoint&) const = default;
    // "{endpointNumber: 1, direction: 128}"
    QString toString() const;
};

size_t qHash(const UsbEndpoint& endpoint, size_t seed = 0);
