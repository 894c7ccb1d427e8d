/*
 * Registers the Linux access layer and starts it over libusb for simulated-device tests, and polls
 * a condition every 5 ms until it holds or 20 seconds pass.
 */
#include "support/sim_usb_fixture.h"

#include "services/custom/usb_access/brant_usb.h"
#include "services/custom/usb_access/brant_usb_linux.h"

#include <thread>

void SimUsbFixture::startUsb()
{
    BrantUsbLinux::registerWith();
    ASSERT_TRUE(BrantUsb::init());
}

bool SimUsbFixture::eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
