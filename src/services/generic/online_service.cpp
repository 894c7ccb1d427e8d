/*
 * Keeps the latest reachability result. init seeds "connected" and subscribes the service's own
 * stream, whose status signal overwrites status_; isInternetConnected reads that value.
 */
#include "services/generic/online_service.h"

#include "services/generic/online_status_stream.h"
#include "services/generic/reachability_monitor.h"

#include <stdexcept>

OnlineService::OnlineService(std::unique_ptr<ReachabilityMonitor> monitor, QObject* parent)
    : QObject(parent), monitor_(std::move(monitor))
{
}

// The subscription goes before the monitor it listens to.
OnlineService::~OnlineService()
{
    subscription_.reset();
}

QCoro::Task<> OnlineService::init()
{
    status_ = OnlineStatus{true};
    subscription_ = statusChanged();
    connect(subscription_.get(), &OnlineStatusStream::status, this,
            [this](const OnlineStatus& status) { status_ = status; });
    co_return;
}

std::unique_ptr<OnlineStatusStream> OnlineService::statusChanged()
{
    // Each stream holds a reference to the monitor this service owns and registers as its
    // listener, so a stream must not outlive the service.
    return std::make_unique<OnlineStatusStream>(*monitor_);
}

bool OnlineService::isInternetConnected() const
{
    if (!status_)
        throw std::logic_error("OnlineService read before init");
    return status_->isConnected;
}
