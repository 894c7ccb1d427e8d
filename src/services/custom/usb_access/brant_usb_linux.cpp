/*
 * Creates this platform's access layer from a libusb loaded at run time and registers it for the
 * calling thread.
 */
#include "services/custom/usb_access/brant_usb_linux.h"

#include "services/custom/usb_access/libusb_binding.h"
#include "start/build_settings.h"

void BrantUsbLinux::registerWith()
{
    registerWith(BuildSettings::libusbFileName());
}

void BrantUsbLinux::registerWith(const QString& libraryFileName)
{
    registerInstance(std::make_unique<BrantUsbLinux>(LibusbBinding::load(libraryFileName)));
}
