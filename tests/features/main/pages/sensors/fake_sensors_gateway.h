#pragma once

#include "features/main/pages/sensors/sensors_gateway.h"

#include <QHash>
#include <QPointer>

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

// One answer that the test gives when it chooses: awaiting it suspends until release() or fail().
template <typename T> class HeldAnswer
{
public:
    void release(T value)
    {
        value_ = std::move(value);
        resume();
    }
    void fail(const char* message)
    {
        error_ = std::make_exception_ptr(std::runtime_error(message));
        resume();
    }
    bool isAnswered() const { return value_.has_value() || error_; }

    // What a coroutine awaits; it shares the answer (awaitables may be copied on the way).
    struct Awaiter {
        std::shared_ptr<HeldAnswer> held;
        bool await_ready() const noexcept { return held->isAnswered(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { held->waiter_ = waiter; }
        T await_resume()
        {
            if (held->error_)
                std::rethrow_exception(held->error_);
            return *held->value_;
        }
    };

private:
    void resume()
    {
        if (auto waiter = std::exchange(waiter_, {}))
            waiter.resume();
    }
    std::optional<T> value_;
    std::exception_ptr error_;
    std::coroutine_handle<> waiter_;
};

template <typename T> using Held = std::shared_ptr<HeldAnswer<T>>;

template <typename T> typename HeldAnswer<T>::Awaiter awaited(Held<T> held)
{
    return {std::move(held)};
}

// The results of one sync, handed out as the test pushes them; end() closes the stream.
class SyncScript
{
public:
    void push(SyncUploadResult result) { answer().release(std::move(result)); }
    void end() { answer().release(std::nullopt); }
    void fail(const char* message) { answer().fail(message); }
    // The next result, or none at the end of the stream.
    Held<std::optional<SyncUploadResult>> next()
    {
        if (answers_.empty())
            answers_.push_back(std::make_shared<HeldAnswer<std::optional<SyncUploadResult>>>());
        auto next = answers_.front();
        answers_.pop_front();
        return next;
    }

private:
    HeldAnswer<std::optional<SyncUploadResult>>& answer()
    {
        for (const auto& waiting : answers_) {
            if (!waiting->isAnswered())
                return *waiting;
        }
        // The stream has not asked yet: keep the answer for its next question.
        answers_.push_back(std::make_shared<HeldAnswer<std::optional<SyncUploadResult>>>());
        return *answers_.back();
    }
    std::deque<Held<std::optional<SyncUploadResult>>> answers_;
};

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
    int publishedVersionCode = 0;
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
        auto answer = std::make_shared<HeldAnswer<bool>>();
        link_.erases.push_back({device, answer});
        co_return co_await awaited(answer);
    }
    QCoro::Task<UsbUpdateFirmwareResult> updateFirmware(UsbDeviceDescription device, QString packagePath) override
    {
        auto answer = std::make_shared<HeldAnswer<UsbUpdateFirmwareResult>>();
        link_.updates.push_back({device, packagePath, answer});
        co_return co_await awaited(answer);
    }
    QCoro::AsyncGenerator<SyncUploadResult> syncUpload(Sensor sensor) override
    {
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
    QCoro::Task<int> latestPublishedVersionCode() override { co_return link_.publishedVersionCode; }
    QCoro::Task<> checkForUpdates() override
    {
        ++link_.updateChecks;
        co_return;
    }

private:
    FakeSensorLink& link_;
};
