#pragma once

#include "services/generic/reachability_monitor.h"

#include <QList>
#include <QQueue>

// A reachability monitor driven by the test: notice() announces a change, each check takes the
// next scripted answer (the default when none is left). With holdChecks set, checks wait until
// release() and answer in order.
class FakeReachabilityMonitor final : public ReachabilityMonitor
{
    Q_OBJECT
public:
    QCoro::Task<bool> check() override;
    void addListener() override { ++listeners; }
    void removeListener() override { --listeners; }

    void notice(const QString& text) { emit changed(text); }
    void release() { emit released(); }

    QQueue<bool> answers;
    bool defaultAnswer = true;
    bool holdChecks = false;
    int checks = 0;
    int listeners = 0;

signals:
    void released();
};
