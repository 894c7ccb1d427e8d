#pragma once

#include "services/custom/usb_access/brant_usb_platform.h"

#include <QList>
#include <QMutex>
#include <QSemaphore>

#include <functional>
#include <memory>

// A USB access layer without libusb for tests of the sensor service's own logic: listing gives
// the devices set by the test; no device ever opens. Every thread that registers gets an
// instance sharing one Devices record (thread-safe).
class FakeUsbPlatform final : public BrantUsbPlatform
{
public:
    struct Devices {
        QMutex mutex;
        QList<UsbDeviceDescription> list;
        int listings = 0;
        bool failListing = false;
        // When set, openDeviceAlt waits until the test releases it (to hold a command running).
        QSemaphore* holdOpen = nullptr;
        int opens = 0;
    };

    explicit FakeUsbPlatform(std::shared_ptr<Devices> devices) : devices_(std::move(devices)) {}

    // What UsbService::Options::registerUsb needs: registers a new instance on the calling thread.
    static std::function<void()> registrar(std::shared_ptr<Devices> devices);

    bool init() override { return true; }
    QList<UsbDeviceDescription> getDevicesWithDescription(quint16 openVendorId, quint16 openProductId) override;
    bool openDeviceAlt(quint16 vendorId, quint16 productId, quint8 busNumber, const QString& identifier) override;
    UsbConfiguration getConfiguration(quint8 index) override;
    bool claimInterface(const UsbInterface&) override { return false; }
    bool releaseInterface(const UsbInterface&) override { return false; }
    int bulkTransferIn(const UsbEndpoint&, char*, int, int) override { return 0; }
    int bulkTransferOut(const UsbEndpoint&, const QByteArray&) override { return -1; }
    void closeDevice() override {}

private:
    std::shared_ptr<Devices> devices_;
};
