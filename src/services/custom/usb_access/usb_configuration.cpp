/*
 * Gives a configuration its map-like text, and a hash taken from its identity alone.
 */
#include "services/custom/usb_access/usb_configuration.h"

#include "services/custom/usb_access/map_text_builder.h"

#include <QHashFunctions>

QString UsbConfiguration::toString() const
{
    return MapTextBuilder().entry("id", id).entry("index", index).entry("interfaces", interfaces).str();
}

size_t qHash(const UsbConfiguration& configuration, size_t seed)
{
    // Equal records share one identity, so this hash agrees with ==.
    return qHash(configuration.identity.value(), seed);
}
