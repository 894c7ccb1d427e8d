#pragma once

#include "services/generic/online_status.h"

#include <QObject>
#include <QQueue>
#include <QString>

#include <QCoro/QCoroTask>

class ReachabilityMonitor;

// One subscriber's stream of reachability: for every change notice of the monitor it runs a
// fresh check and emits `status` with the result. Notices are handled one after another, in
// order. Subscribed while it lives; owned by the subscriber. UI thread.
class OnlineStatusStream final : public QObject
{
    Q_OBJECT
public:
    explicit OnlineStatusStream(ReachabilityMonitor& monitor, QObject* parent = nullptr);
    ~OnlineStatusStream() override;

signals:
    void status(const OnlineStatus& status);

private:
    void onNotice(const QString& stateText);
    QCoro::Task<> drain();
    ReachabilityMonitor& monitor_;
    QQueue<QString> notices_;
    bool draining_ = false;
};
