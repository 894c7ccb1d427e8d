#pragma once

#include "services/custom/usb_access/usb_device.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

// The sensors a command is running on, keyed by bus and address, so that a second command on
// the same sensor (e.g. a version read during a download) fails fast instead of fighting over
// the device. UI thread only; a claim may outlive its owner's service, so the set is shared.
class BusySensors final {
public:
    // Held while a command runs on one sensor; gives the sensor back when destroyed.
    class Claim final {
    public:
        Claim(std::shared_ptr<QSet<QString>> busy, QString key) : busy_(std::move(busy)), key_(std::move(key)) {}
        Claim(Claim&& other) noexcept = default;
        Claim& operator=(Claim&&) = delete;
        ~Claim()
        {
            if (busy_)
                busy_->remove(key_);
        }

    private:
        std::shared_ptr<QSet<QString>> busy_;
        QString key_;
    };

    // A claim on the device, or nothing while another command holds it.
    std::optional<Claim> tryClaim(const UsbDevice& device);
    bool isBusy(const UsbDevice& device) const;

    // "Sensor is busy with another command."
    static const QString busyMessage;

private:
    static QString keyOf(const UsbDevice& device);
    std::shared_ptr<QSet<QString>> busy_ = std::make_shared<QSet<QString>>();
};
