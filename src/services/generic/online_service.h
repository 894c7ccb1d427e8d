#pragma once

#include "services/generic/online_status.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class OnlineStatusStream;
class ReachabilityMonitor;

// Follows whether the Internet is reachable: keeps the latest result for quick questions
// (`isInternetConnected`) and hands out change streams. Assumes "connected" until the first
// check says otherwise. UI thread; owned by the registry.
class OnlineService final : public QObject
{
    Q_OBJECT
public:
    explicit OnlineService(std::unique_ptr<ReachabilityMonitor> monitor, QObject* parent = nullptr);
    ~OnlineService() override;

    // Sets the status to connected without checking and keeps following the changes.
    QCoro::Task<> init();
    // A new stream on every call; each has its own checks. Owned by the caller.
    std::unique_ptr<OnlineStatusStream> statusChanged();
    // Throws std::logic_error before init.
    bool isInternetConnected() const;

private:
    std::unique_ptr<ReachabilityMonitor> monitor_;
    std::unique_ptr<OnlineStatusStream> subscription_;
    std::optional<OnlineStatus> status_;
};
