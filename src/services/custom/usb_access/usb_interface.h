#pragma once

#include "services/custom/usb_access/usb_endpoint.h"

#include <QList>

// One alternate setting of one interface, with its endpoints in descriptor order.
struct UsbInterface {
    quint8 id = 0; // bInterfaceNumber
    quint8 alternateSetting = 0;
    QList<UsbEndpoint> endpoints = {};
    UsbIdentity identity = {};

    bool operator==(const UsbInterface&) const = default;
    // "{id: 0, alternateSetting: 0, endpoints: [{endpointNumber: 1, direction: 0}]}"
    QString toString() const;
};

size_t qHash(const UsbInterface& interface, size_t seed = 0);
