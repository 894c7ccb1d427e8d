/*
 * Supplies the real timer behind Clock, plus the two waiting helpers that any Clock builds from
 * createTimer.
 */
#include "services/generic/clock.h"

#include <QCoroSignal>
#include <QTimer>

namespace
{

class QtClockTimer final : public ClockTimer
{
public:
    explicit QtClockTimer(QObject* parent) : ClockTimer(parent)
    {
        // PreciseTimer keeps millisecond accuracy instead of Qt's default coarse timing.
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &ClockTimer::timeout);
    }
    void start(std::chrono::milliseconds interval, bool repeat) override
    {
        timer_.setSingleShot(!repeat);
        timer_.start(interval);
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace

QCoro::Task<> Clock::delay(std::chrono::milliseconds interval)
{
    // The timer is a child of a local object on the coroutine frame, so it is deleted when delay
    // finishes.
    QObject holder;
    ClockTimer* timer = createTimer(&holder);
    timer->start(interval, false);
    co_await qCoro(timer, &ClockTimer::timeout);
}

void Clock::singleShot(std::chrono::milliseconds interval, QObject* context, std::function<void()> action)
{
    ClockTimer* timer = createTimer(context);
    // With context as the receiver, the call is dropped if context is destroyed first, and the
    // timer, its child, goes with it. After firing, deleteLater frees the timer.
    QObject::connect(timer, &ClockTimer::timeout, context, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(interval, false);
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

ClockTimer* SystemClock::createTimer(QObject* parent)
{
    return new QtClockTimer(parent);
}
