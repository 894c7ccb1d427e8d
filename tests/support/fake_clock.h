#pragma once

#include "services/generic/clock.h"

#include <QList>

// A clock whose time moves only when a test calls advance(); due timers fire in time order.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 3, 5), QTime(14, 7)));

    QDateTime now() const override { return now_; }
    ClockTimer* createTimer(QObject* parent) override;

    void setNow(const QDateTime& now) { now_ = now; }
    // Moves time forward, firing every timer that falls due on the way, and runs posted events.
    void advance(std::chrono::milliseconds step);
    int activeTimerCount() const;

private:
    friend class FakeClockTimer;
    QDateTime now_;
    QList<class FakeClockTimer*> timers_;
};
