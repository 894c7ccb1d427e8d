#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

// A timer made by a Clock: single-shot or periodic, fires `timeout` on the thread that owns it.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(std::chrono::milliseconds interval, bool repeat) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

// All time of the app goes through a Clock, so tests can run the 5 s, 15 s, 300 s and
// two-day rules at once with a fake one. Used on the UI thread.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // A stopped timer owned by `parent`.
    virtual ClockTimer* createTimer(QObject* parent) = 0;

    // Waits `interval` without blocking the event loop.
    QCoro::Task<> delay(std::chrono::milliseconds interval);
    // Calls `action` once after `interval` unless `context` is gone by then.
    void singleShot(std::chrono::milliseconds interval, QObject* context, std::function<void()> action);
};

// The real clock: system time and QTimer.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    ClockTimer* createTimer(QObject* parent) override;
};
