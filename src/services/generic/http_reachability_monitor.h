#pragma once

#include "services/generic/reachability_monitor.h"

#include <QStringList>

#include <chrono>
#include <optional>

class Clock;
class ClockTimer;
class QNetworkAccessManager;

// Reachability by HTTP probes: the Internet is reachable when any probe URL answers at all
// (any HTTP status) within the time-out, which bounds the whole probe. While someone listens it probes every
// `pollInterval` and announces each change of the result; the system's network information, where a backend exists,
// announces its own changes at once.
class HttpReachabilityMonitor final : public ReachabilityMonitor
{
    Q_OBJECT
public:
    struct Settings {
        QStringList probeUrls;
        std::chrono::milliseconds probeTimeout{5000};
        std::chrono::milliseconds pollInterval{30000};
        bool useNetworkInformation = true;
    };
    // A probe's answer has no body; more than this ends it.
    static constexpr qint64 maxProbeAnswerSize = 64 * 1024;

    HttpReachabilityMonitor(Clock& clock, Settings settings, QObject* parent = nullptr);
    // Settings of this build: its probe URLs and the system's network information.
    explicit HttpReachabilityMonitor(Clock& clock, QObject* parent = nullptr);

    QCoro::Task<bool> check() override;
    void addListener() override;
    void removeListener() override;

private:
    QCoro::Task<bool> probe(QString url);
    QCoro::Task<> poll();
    Clock& clock_;
    Settings settings_;
    QNetworkAccessManager* network_;
    ClockTimer* timer_;
    int listeners_ = 0;
    bool polling_ = false;
    std::optional<bool> lastResult_;
};
