#pragma once

#include "services/custom/usb_access/usb_device.h"

#include <QMutex>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

// The sensors a command is running on, keyed by bus and address, so that a second command on
// the same sensor (e.g. a version read during a download) fails fast instead of fighting over
// the device. Claims are taken on the UI thread; a claim may be given back on a worker thread
// (when the worker's use of the device ends) and may outlive its owner's service, so the set is
// shared and locked.
class BusySensors final
{
    struct Keys {
        QMutex mutex;
        QSet<QString> busy;
    };

public:
    // Held while a command runs on one sensor; gives the sensor back when destroyed.
    class Claim final
    {
    public:
        Claim(std::shared_ptr<Keys> keys, QString key) : keys_(std::move(keys)), key_(std::move(key)) {}
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        ~Claim();

    private:
        std::shared_ptr<Keys> keys_;
        QString key_;
    };

    // A claim on the device, or nothing while another command holds it. Shared: the sensor is
    // given back when the last holder lets go.
    std::shared_ptr<Claim> tryClaim(const UsbDevice& device);
    bool isBusy(const UsbDevice& device) const;

    // "Sensor is busy with another command."
    static const QString busyMessage;

private:
    static QString keyOf(const UsbDevice& device);
    std::shared_ptr<Keys> keys_ = std::make_shared<Keys>();
};
