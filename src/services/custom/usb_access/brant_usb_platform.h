#pragma once

#include "services/custom/usb_access/usb_configuration.h"
#include "services/custom/usb_access/usb_device_description.h"

#include <QByteArray>

#include <memory>

// The operations of the USB access layer. Each thread that talks USB (the UI thread and every
// command worker) registers its own instance; BrantUsb forwards to the calling thread's one.
// An instance holds at most one open device and is used by its own thread only.
class BrantUsbPlatform
{
public:
    virtual ~BrantUsbPlatform() = default;

    // Initialises libusb's default context once per instance; true on success.
    virtual bool init() = 0;
    // Every attached device, in libusb's order. Only devices with the given ids are opened to
    // read their strings; the others are listed without strings.
    virtual QList<UsbDeviceDescription> getDevicesWithDescription(quint16 openVendorId, quint16 openProductId) = 0;
    // Opens the first device with these ids on this bus at this address; true when it is open.
    virtual bool openDeviceAlt(quint16 vendorId, quint16 productId, quint8 busNumber, const QString& identifier) = 0;
    // The following need an open device; without one they throw std::logic_error.
    // Throws UsbAccessError "getConfigDesc error: ..." when the descriptor cannot be read.
    virtual UsbConfiguration getConfiguration(quint8 index) = 0;
    virtual bool claimInterface(const UsbInterface& interface) = 0;
    virtual bool releaseInterface(const UsbInterface& interface) = 0;
    // Reads up to `length` bytes into `data`; returns the count read (a short packet ends the
    // transfer early). Throws UsbAccessError "bulkTransferIn error: ..." on failure or time-out;
    // after a time-out the error carries the bytes read into `data` by then.
    virtual int bulkTransferIn(const UsbEndpoint& endpoint, char* data, int length, int timeoutMs) = 0;
    // The count sent, or -1 after writing "bulkTransferOut error: ..." to the developer console.
    virtual int bulkTransferOut(const UsbEndpoint& endpoint, const QByteArray& data) = 0;
    // Closes the open device, if any.
    virtual void closeDevice() = 0;

    // Makes `instance` the calling thread's instance, replacing (and destroying) the previous one;
    // a null `instance` leaves the thread without one.
    static void registerInstance(std::unique_ptr<BrantUsbPlatform> instance);
    // The calling thread's instance; throws std::logic_error when none is registered.
    static BrantUsbPlatform& instance();
};
