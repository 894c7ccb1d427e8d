/*
 * FakeClockTimer registers itself with its FakeClock on construction and unregisters on
 * destruction. advance() fires due timers one at a time in due-time order, moving the clock to
 * each one's due time first and running posted events before each pick. Slots that restart timers
 * or post work in a timeout are therefore seen within the same advance.
 */
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QPointer>

class FakeClockTimer final : public ClockTimer
{
public:
    FakeClockTimer(FakeClock& clock, QObject* parent) : ClockTimer(parent), clock_(clock)
    {
        clock_.timers_.append(this);
    }
    ~FakeClockTimer() override { clock_.timers_.removeAll(this); }

    void start(std::chrono::milliseconds interval, bool repeat) override
    {
        interval_ = interval;
        repeat_ = repeat;
        // Counts from the clock's current time, so a timer started inside a timeout falls due
        // relative to the time of that firing.
        due_ = clock_.now().addMSecs(interval.count());
        active_ = true;
        ++clock_.startCount_;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

    void fire()
    {
        if (repeat_)
            due_ = due_.addMSecs(std::max<qint64>(interval_.count(), 1));
        else
            active_ = false;
        emit timeout();
    }
    const QDateTime& due() const { return due_; }

private:
    FakeClock& clock_;
    std::chrono::milliseconds interval_{0};
    bool repeat_ = false;
    bool active_ = false;
    QDateTime due_;
};

FakeClock::FakeClock(QDateTime start) : now_(std::move(start)) {}

ClockTimer* FakeClock::createTimer(QObject* parent)
{
    return new FakeClockTimer(*this, parent);
}

void FakeClock::advance(std::chrono::milliseconds step)
{
    const QDateTime target = now_.addMSecs(step.count());
    for (;;) {
        QCoreApplication::processEvents();
        FakeClockTimer* next = nullptr;
        for (FakeClockTimer* timer : timers_) {
            if (timer->isActive() && timer->due() <= target && (!next || timer->due() < next->due()))
                next = timer;
        }
        if (!next)
            break;
        now_ = std::max(now_, next->due());
        QPointer guard(next);
        next->fire();
    }
    now_ = target;
    QCoreApplication::processEvents();
}

int FakeClock::activeTimerCount() const
{
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](auto* t) { return t->isActive(); }));
}
