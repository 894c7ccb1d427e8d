/*
 * Renders an interface with its endpoint list as map-like text, and hashes it by identity.
 */
#include "services/custom/usb_access/usb_interface.h"

#include "services/custom/usb_access/map_text_builder.h"

#include <QHashFunctions>

QString UsbInterface::toString() const
{
    return MapTextBuilder()
        .entry("id", id)
        .entry("alternateSetting", alternateSetting)
        .entry("endpoints", endpoints)
        .str();
}

size_t qHash(const UsbInterface& interface, size_t seed)
{
    // The endpoints do not enter the hash; the identity alone decides it.
    return qHash(interface.identity.value(), seed);
}
