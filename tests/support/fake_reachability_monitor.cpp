/*
 * Counts each check, may wait for released(), then answers from the queue or defaultAnswer.
 */
#include "support/fake_reachability_monitor.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

QCoro::Task<bool> FakeReachabilityMonitor::check()
{
    ++checks;
    // Shows whether the monitor was destroyed while this check waited.
    QPointer self(this);
    if (holdChecks)
        co_await qCoro(this, &FakeReachabilityMonitor::released);
    if (!self)
        co_return false;
    co_return answers.isEmpty() ? defaultAnswer : answers.dequeue();
}
