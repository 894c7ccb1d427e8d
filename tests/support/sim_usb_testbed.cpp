/*
 * Wraps one umockdev testbed for the lifetime of the object: the constructor creates it and the
 * destructor releases it. addUsbDevice writes each device as a umockdev text record (sysfs path,
 * device node, udev properties, sysfs attributes and the hex descriptors), and attachIoctl hands a
 * node's ioctls to a handler object. Both turn a failed call into std::runtime_error carrying
 * umockdev's message.
 */
#include <umockdev.h>

#include "support/sim_usb_testbed.h"

#include <QHash>

#include <stdexcept>

struct SimUsbTestbed::Impl {
    UMockdevTestbed* testbed = nullptr;
    // Devices added so far on each bus, so each new device takes the next port number, starting at
    // 1 on every bus.
    QHash<quint8, int> portsPerBus;
};

SimUsbTestbed::SimUsbTestbed() : impl_(std::make_unique<Impl>())
{
    impl_->testbed = umockdev_testbed_new();
}

SimUsbTestbed::~SimUsbTestbed()
{
    g_object_unref(impl_->testbed);
}

bool SimUsbTestbed::available()
{
    // umockdev-wrapper preloads the emulation library.
    return qEnvironmentVariable("LD_PRELOAD").contains(QStringLiteral("libumockdev-preload"));
}

void SimUsbTestbed::addUsbDevice(quint8 busNumber, quint8 address, const QString& descriptorsHex)
{
    // The first device on bus 1 gets port 1 and the sysfs path /devices/pci0000:00/usb1/1-1; a
    // second device on that bus gets 1-2.
    const int port = ++impl_->portsPerBus[busNumber];
    // Bus 1, address 7 gives bus/usb/001/007, with both numbers zero-padded to three digits.
    const QString node =
        QStringLiteral("bus/usb/%1/%2").arg(busNumber, 3, 10, QLatin1Char('0')).arg(address, 3, 10, QLatin1Char('0'));
    // The escaped backslash-n leaves a literal \n in the text, so each sysfs attribute value ends
    // in a newline, as in umockdev's record format.
    const QString text = QStringLiteral("P: /devices/pci0000:00/usb%1/%1-%2\n"
                                        "N: %3\n"
                                        "E: SUBSYSTEM=usb\n"
                                        "E: DEVTYPE=usb_device\n"
                                        "E: BUSNUM=%4\n"
                                        "E: DEVNUM=%5\n"
                                        "E: DEVNAME=/dev/%3\n"
                                        "A: busnum=%1\\n\n"
                                        "A: devnum=%6\\n\n"
                                        "A: bConfigurationValue=1\\n\n"
                                        "A: speed=480\\n\n"
                                        "H: descriptors=%7\n")
                             .arg(busNumber)
                             .arg(port)
                             .arg(node)
                             .arg(busNumber, 3, 10, QLatin1Char('0'))
                             .arg(address, 3, 10, QLatin1Char('0'))
                             .arg(address)
                             .arg(descriptorsHex);
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(impl_->testbed, text.toUtf8().constData(), &error)) {
        // A failure that reports no GError still throws, with a generic message; the error is
        // freed before the throw.
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev: cannot add device: " + message);
    }
}

void SimUsbTestbed::attachIoctl(const QString& deviceNode, void* ioctlHandler)
{
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(impl_->testbed, deviceNode.toUtf8().constData(),
                                       static_cast<UMockdevIoctlBase*>(ioctlHandler), &error)) {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev: cannot attach ioctl handler: " + message);
    }
}
