#pragma once

#include "services/custom/usb_access/brant_usb_platform.h"

// Static entry to the USB access layer: each call forwards to the calling thread's registered
// BrantUsbPlatform and runs its libusb calls synchronously on that thread.
class BrantUsb final
{
public:
    BrantUsb() = delete;

    static bool init();
    static QList<UsbDeviceDescription> getDevicesWithDescription(quint16 openVendorId, quint16 openProductId);
    static bool openDeviceAlt(quint16 vendorId, quint16 productId, quint8 busNumber, const QString& identifier);
    static UsbConfiguration getConfiguration(quint8 index);
    static bool claimInterface(const UsbInterface& interface);
    static bool releaseInterface(const UsbInterface& interface);
    // The bytes received, at most `maxLength`.
    static QByteArray bulkTransferIn(const UsbEndpoint& endpoint, int maxLength, int timeoutMs);
    static int bulkTransferIn(const UsbEndpoint& endpoint, char* data, int length, int timeoutMs);
    static int bulkTransferOut(const UsbEndpoint& endpoint, const QByteArray& data);
    static void closeDevice();
};
