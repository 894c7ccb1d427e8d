/*
 * Renders an endpoint as map-like text, with the direction as a plain number, and hashes it by
 * identity alone.
 */
#include "services/custom/usb_access/usb_endpoint.h"

#include "services/custom/usb_access/map_text_builder.h"

#include <QHashFunctions>

QString UsbEndpoint::toString() const
{
    return MapTextBuilder().entry("endpointNumber", endpointNumber).entry("direction", direction).str();
}

size_t qHash(const UsbEndpoint& endpoint, size_t seed)
{
    return qHash(endpoint.identity.value(), seed);
}
