/*
 * Renders a device as map-like text and hashes it by identity only.
 */
#include "services/custom/usb_access/usb_device.h"

#include "services/custom/usb_access/map_text_builder.h"

#include <QHashFunctions>

QString UsbDevice::toString() const
{
    // Leaves out busNumber and identity, so two different devices can print the same text.
    return MapTextBuilder()
        .entry("identifier", identifier)
        .entry("vendorId", vendorId)
        .entry("productId", productId)
        .entry("configurationCount", configurationCount)
        .str();
}

size_t qHash(const UsbDevice& device, size_t seed)
{
    return qHash(device.identity.value(), seed);
}
