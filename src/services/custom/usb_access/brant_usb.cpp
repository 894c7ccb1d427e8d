/*
 * Forwards each static BrantUsb call to the BrantUsbPlatform registered on the calling thread, so
 * callers never hold a layer themselves; every call throws std::logic_error when the thread has
 * registered none.
 */
#include "services/custom/usb_access/brant_usb.h"

#include <stdexcept>

bool BrantUsb::init()
{
    return BrantUsbPlatform::instance().init();
}

QList<UsbDeviceDescription> BrantUsb::getDevicesWithDescription(quint16 openVendorId, quint16 openProductId)
{
    return BrantUsbPlatform::instance().getDevicesWithDescription(openVendorId, openProductId);
}

bool BrantUsb::openDeviceAlt(quint16 vendorId, quint16 productId, quint8 busNumber, const QString& identifier)
{
    return BrantUsbPlatform::instance().openDeviceAlt(vendorId, productId, busNumber, identifier);
}

UsbConfiguration BrantUsb::getConfiguration(quint8 index)
{
    return BrantUsbPlatform::instance().getConfiguration(index);
}

bool BrantUsb::claimInterface(const UsbInterface& interface)
{
    return BrantUsbPlatform::instance().claimInterface(interface);
}

bool BrantUsb::releaseInterface(const UsbInterface& interface)
{
    return BrantUsbPlatform::instance().releaseInterface(interface);
}

QByteArray BrantUsb::bulkTransferIn(const UsbEndpoint& endpoint, int maxLength, int timeoutMs)
{
    // Checked here because the length also sizes the QByteArray; the raw-pointer overload leaves
    // the check to the platform layer.
    if (maxLength < 0)
        throw std::invalid_argument("bulkTransferIn: negative length");
    // Zero-filled at full size so the platform can write straight into it.
    QByteArray data(maxLength, '\0');
    const int count = BrantUsbPlatform::instance().bulkTransferIn(endpoint, data.data(), maxLength, timeoutMs);
    // Shrinks to the count received, e.g. maxLength 512 with a 64-byte short packet returns 64
    // bytes; a time-out throws from the platform, so this overload loses the partial bytes.
    data.truncate(count);
    return data;
}

int BrantUsb::bulkTransferIn(const UsbEndpoint& endpoint, char* data, int length, int timeoutMs)
{
    return BrantUsbPlatform::instance().bulkTransferIn(endpoint, data, length, timeoutMs);
}

int BrantUsb::bulkTransferOut(const UsbEndpoint& endpoint, const QByteArray& data)
{
    return BrantUsbPlatform::instance().bulkTransferOut(endpoint, data);
}

void BrantUsb::closeDevice()
{
    BrantUsbPlatform::instance().closeDevice();
}
