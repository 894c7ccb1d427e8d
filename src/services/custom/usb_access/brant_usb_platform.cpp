/*
 * Keeps one access layer per thread in thread-local storage; registering replaces and destroys the
 * previous one.
 */
#include "services/custom/usb_access/brant_usb_platform.h"

#include <stdexcept>

namespace
{
thread_local std::unique_ptr<BrantUsbPlatform> registered;
}

void BrantUsbPlatform::registerInstance(std::unique_ptr<BrantUsbPlatform> instance)
{
    registered = std::move(instance);
}

BrantUsbPlatform& BrantUsbPlatform::instance()
{
    // True both before any registration and after a null one.
    if (!registered)
        throw std::logic_error("No USB access layer registered on this thread");
    return *registered;
}
