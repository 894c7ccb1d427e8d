#pragma once

#include "services/custom/usb_access/usb_interface.h"

// The decoded configuration descriptor of an open device: one interface entry for every
// alternate setting of every interface, in descriptor order.
struct UsbConfiguration {
    quint8 id = 0;    // bConfigurationValue
    quint8 index = 0; // iConfiguration
    QList<UsbInterface> interfaces = {};
    UsbIdentity identity = {};

    bool operator==(const UsbConfiguration&) const = default;
    // "{id: 1, index: 0, interfaces: [...]}"
    QString toString() const;
};

size_t qHash(const UsbConfiguration& configuration, size_t seed = 0);
