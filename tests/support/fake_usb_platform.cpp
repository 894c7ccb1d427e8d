/*
 * Every listing and open is counted under the shared Devices mutex, so any thread may call.
 * Listing returns the test's list or throws. Opening always fails, after an optional wait.
 */
#include "support/fake_usb_platform.h"

#include <stdexcept>

std::function<void()> FakeUsbPlatform::registrar(std::shared_ptr<Devices> devices)
{
    return [devices] { registerInstance(std::make_unique<FakeUsbPlatform>(devices)); };
}

QList<UsbDeviceDescription> FakeUsbPlatform::getDevicesWithDescription(quint16, quint16)
{
    QMutexLocker lock(&devices_->mutex);
    ++devices_->listings;
    if (devices_->failListing)
        throw std::runtime_error("listing failed");
    return devices_->list;
}

bool FakeUsbPlatform::openDeviceAlt(quint16, quint16, quint8, const QString&)
{
    QSemaphore* hold = nullptr;
    {
        QMutexLocker lock(&devices_->mutex);
        ++devices_->opens;
        // The semaphore is only read under the lock and acquired after unlocking, so other threads
        // can still list while an open is held.
        hold = devices_->holdOpen;
    }
    if (hold)
        hold->acquire();
    return false;
}

UsbConfiguration FakeUsbPlatform::getConfiguration(quint8)
{
    // No device ever opens, so this always throws.
    throw std::logic_error("No device is open");
}
