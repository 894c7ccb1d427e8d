#pragma once

#include "features/main/pages/sensors/sensors_gateway.h"
#include "support/held_answer.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// What the sensors tab asked of the sensor link and the use cases, and the answers the test
// gives. Owned by the test, so it outlives the state holder (which owns the gateway).
struct FakeSensorLink {
    struct VersionRead {
        QString product;
        Held<std::optional<QString>> answer;
    };
    struct Erase {
        UsbDeviceDescription device;
        Held<bool> answer;
    };
    struct Update {
        UsbDeviceDescription device;
        QString packagePath;
        Held<UsbUpdateFirmwareResult> answer;
    };
    struct Sync {
        Sensor sensor;
        std::shared_ptr<SyncScript> script;
    };

    // Publishes one scan list, as the sensor link does every 5 s.
    void publish(const QList<ScanResult>& results)
    {
        if (gateway)
            emit gateway->scanResultsPublished(results);
    }
    void setScanning(bool value)
    {
        scanning = value;
        if (gateway)
            emit gateway->scanningChanged(value);
    }

    QPointer<SensorsGateway> gateway;
    bool scanning = false;
    int startScanCalls = 0;
    std::optional<const char*> startScanError;
    // Without holding, a version read is answered at once from `versions` (by product string).
    bool holdVersionReads = false;
    QHash<QString, std::optional<QString>> versions;
    std::vector<VersionRead> versionReads;
    std::vector<Erase> erases;
    std::vector<Update> updates;
    std::vector<Sync> syncs;
    QStringList deletedAssignments;
    // When set, runs (and may throw) as a sync, erase or firmware update asks the sensor link.
    std::function<void()> onAction;
    bool newerVersionPublished = false;
    int updateChecks = 0;
};

// The gateway the state holder owns; every question goes to the test's FakeSensorLink.
class FakeSensorsGateway final : public SensorsGateway
{
public:
    explicit FakeSensorsGateway(FakeSensorLink& link) : link_(link) { link_.gateway = this; }

    QCoro::Task<> startScan() override
    {
        ++link_.startScanCalls;
        if (link_.startScanError)
            throw std::runtime_error(*link_.startScanError);
        co_return;
    }
    bool isScanning() const override { return link_.scanning; }
    QCoro::Task<std::optional<QString>> getFirmwareVersion(UsbDeviceDescription device) override
    {
        auto answer = std::make_shared<HeldAnswer<std::optional<QString>>>();
        const QString product = device.product.value_or(QString());
        link_.versionReads.push_back({product, answer});
        if (!link_.holdVersionReads)
            answer->release(link_.versions.value(product));
        co_return co_await awaited(answer);
    }
    QCoro::Task<bool> erase(UsbDeviceDescription device) override
    {
        if (link_.onAction)
            link_.onAction();
        auto answer = std::make_shared<HeldAnswer<bool>>();
        link_.erases.push_back({device, answer});
        co_return co_await awaited(answer);
    }
    QCoro::Task<UsbUpdateFirmwareResult> updateFirmware(UsbDeviceDescription device, QString packagePath) override
    {
        if (link_.onAction)
            link_.onAction();
        auto answer = std::make_shared<HeldAnswer<UsbUpdateFirmwareResult>>();
        link_.updates.push_back({device, packagePath, answer});
        co_return co_await awaited(answer);
    }
    QCoro::AsyncGenerator<SyncUploadResult> syncUpload(Sensor sensor) override
    {
        if (link_.onAction)
            link_.onAction();
        auto script = std::make_shared<SyncScript>();
        link_.syncs.push_back({sensor, script});
        while (true) {
            auto next = script->next();
            std::optional<SyncUploadResult> result = co_await awaited(next);
            if (!result)
                co_return;
            co_yield *result;
        }
    }
    QCoro::Task<> deleteAssignment(QString sensorName) override
    {
        link_.deletedAssignments << sensorName;
        co_return;
    }
    QCoro::Task<bool> isNewerVersionPublished() override { co_return bool(link_.newerVersionPublished); }
    QCoro::Task<> checkForUpdates() override
    {
        ++link_.updateChecks;
        co_return;
    }

private:
    FakeSensorLink& link_;
};
