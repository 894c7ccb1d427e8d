#pragma once

#include "services/custom/usb_access/brant_usb_desktop.h"

// The access layer of this platform: libusb is loaded at run time by the file name of the
// build settings ("libusb-1.0.so.0").
class BrantUsbLinux final : public BrantUsbDesktop
{
public:
    using BrantUsbDesktop::BrantUsbDesktop;

    // Loads libusb and registers a new instance for the calling thread. Throws UsbAccessError
    // with the loader's message when the library cannot be loaded.
    static void registerWith();
    static void registerWith(const QString& libraryFileName);
};
