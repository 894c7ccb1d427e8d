#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

// Watches whether the Internet is reachable: `changed` announces that reachability changed
// (with the monitor's text for the new state), `check` answers it now. Listeners register so
// that a monitor that has to poll does so only while someone listens. UI thread.
class ReachabilityMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<bool> check() = 0;
    virtual void addListener() {}
    virtual void removeListener() {}

signals:
    void changed(const QString& stateText);
};
