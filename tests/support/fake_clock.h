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
    // How many times its timers were started so far. A client restarts its inactivity timer on
    // every sign of progress, so a test can wait until a byte it sent was seen.
    int startCount() const { return startCount_; }

private:
    friend class FakeClockTimer;
    QDateTime now_;
    int startCount_ = 0;
    QList<class FakeClockTimer*> timers_;
};
