/*
 * Renders a device description as map-like text, nesting the device's own text, and hashes it by
 * identity.
 */
#include "services/custom/usb_access/usb_device_description.h"

#include "services/custom/usb_access/map_text_builder.h"

#include <QHashFunctions>

QString UsbDeviceDescription::toString() const
{
    return MapTextBuilder()
        .entry("device", device)
        .entry("manufacturer", manufacturer)
        .entry("product", product)
        .entry("serialNumber", serialNumber)
        .str();
}

size_t qHash(const UsbDeviceDescription& description, size_t seed)
{
    // Copies share the identity, so records that are equal under == always hash alike.
    return qHash(description.identity.value(), seed);
}
