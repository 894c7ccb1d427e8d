#pragma once

#include <QString>

#include <memory>

// An emulated USB world for tests, backed by umockdev: sysfs entries and usbfs device nodes
// whose ioctls are answered in this process. Works only under umockdev-wrapper (which preloads
// the emulation) and must be set up, with its devices, before libusb is initialised.
class SimUsbTestbed final
{
public:
    SimUsbTestbed();
    ~SimUsbTestbed();
    SimUsbTestbed(const SimUsbTestbed&) = delete;
    SimUsbTestbed& operator=(const SimUsbTestbed&) = delete;

    // True when the process runs under umockdev-wrapper.
    static bool available();

    // Adds a USB device to sysfs: its usbfs node is /dev/bus/usb/<bus>/<address>.
    // `descriptorsHex` holds the device descriptor and its configuration descriptors.
    void addUsbDevice(quint8 busNumber, quint8 address, const QString& descriptorsHex);
    // Hands the ioctls of a device node to a GObject handler (a UMockdevIoctlBase).
    void attachIoctl(const QString& deviceNode, void* ioctlHandler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
