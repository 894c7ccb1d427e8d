/*
 * Subscribes to the monitor for its lifetime and handles notices in order. onNotice queues each
 * notice, and a single drain task runs one check per notice and emits its result.
 */
#include "services/generic/online_status_stream.h"

#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"
#include "services/generic/reachability_monitor.h"

#include <QPointer>

OnlineStatusStream::OnlineStatusStream(ReachabilityMonitor& monitor, QObject* parent)
    : QObject(parent), monitor_(monitor)
{
    connect(&monitor_, &ReachabilityMonitor::changed, this, &OnlineStatusStream::onNotice);
    monitor_.addListener();
}

OnlineStatusStream::~OnlineStatusStream()
{
    monitor_.removeListener();
}

void OnlineStatusStream::onNotice(const QString& stateText)
{
    notices_.enqueue(stateText);
    // While drain is suspended in a check, draining_ stays true, so new notices only join the
    // queue and the running loop takes them.
    if (!draining_)
        spawn(drain());
}

QCoro::Task<> OnlineStatusStream::drain()
{
    static const Logger log(QStringLiteral("OnlineService"));
    QPointer self(this);
    draining_ = true;
    while (!notices_.isEmpty()) {
        log.fine(QStringLiteral("internet status change ") + notices_.dequeue());
        const bool connected = co_await monitor_.check();
        // The stream may be deleted during the check; QPointer catches that before any member is
        // touched.
        if (!self)
            co_return;
        emit status(OnlineStatus{connected});
        if (!self)
            co_return; // a subscriber dropped the stream on this status
    }
    draining_ = false;
}
