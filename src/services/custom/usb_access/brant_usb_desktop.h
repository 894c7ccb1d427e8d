#pragma once

#include "services/custom/usb_access/brant_usb_platform.h"

#include <functional>

class LibusbBinding;
struct libusb_device_handle;

// The access layer over libusb's default context. Nothing is called on libusb before a
// successful init (libusb crashes on a context that failed to initialise): until then the
// listing is empty and no device opens.
class BrantUsbDesktop : public BrantUsbPlatform
{
public:
    using ConsoleWriter = std::function<void(const QString&)>;
    // `console` receives the developer-console lines; stderr when empty.
    explicit BrantUsbDesktop(std::shared_ptr<LibusbBinding> libusb, ConsoleWriter console = {});
    ~BrantUsbDesktop() override;

    bool init() override;
    QList<UsbDeviceDescription> getDevicesWithDescription(quint16 openVendorId, quint16 openProductId) override;
    bool openDeviceAlt(quint16 vendorId, quint16 productId, quint8 busNumber, const QString& identifier) override;
    UsbConfiguration getConfiguration(quint8 index) override;
    bool claimInterface(const UsbInterface& interface) override;
    bool releaseInterface(const UsbInterface& interface) override;
    int bulkTransferIn(const UsbEndpoint& endpoint, char* data, int length, int timeoutMs) override;
    int bulkTransferOut(const UsbEndpoint& endpoint, const QByteArray& data) override;
    void closeDevice() override;

private:
    libusb_device_handle* openHandle(const char* operation) const;
    std::optional<QString> stringDescriptor(libusb_device_handle* handle, quint8 index);

    std::shared_ptr<LibusbBinding> libusb_;
    ConsoleWriter console_;
    bool initialised_ = false;
    libusb_device_handle* handle_ = nullptr;
};
