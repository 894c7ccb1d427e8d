#pragma once

#include "support/sim_sensor.h"
#include "support/sim_usb_testbed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <list>
#include <optional>

// Base of tests that talk real libusb to simulated devices: add the devices first, then start
// libusb with startUsb(). Skips outside umockdev-wrapper.
class SimUsbFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!SimUsbTestbed::available())
            GTEST_SKIP() << "needs the USB emulation: run under umockdev-wrapper";
        testbed_.emplace();
    }

    SimSensor& addDevice(SimUsbDeviceSetup setup = {}) { return sensors_.emplace_back(*testbed_, std::move(setup)); }
    // Registers this thread's access layer over the real libusb and initialises it.
    void startUsb();
    // Waits until `condition` holds; umockdev notices closed handles on its own thread. The
    // deadline (20 s) only keeps a broken test from hanging.
    static bool eventually(const std::function<bool()>& condition);

private:
    std::optional<SimUsbTestbed> testbed_;
    std::list<SimSensor> sensors_;
};
