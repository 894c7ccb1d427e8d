/*
 * Decides reachability by sending HEAD probes through a BoundedReply, and keeps polling while
 * listeners exist. The listener count starts and stops the loop, and each poll stores its result
 * as the baseline, announcing only a change from an earlier baseline.
 */
#include "services/generic/http_reachability_monitor.h"

#include "features/common/data/remote/bounded_reply.h"
#include "services/generic/clock.h"
#include "services/generic/crash/spawn.h"
#include "start/build_settings.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkRequest>
#include <QPointer>

HttpReachabilityMonitor::HttpReachabilityMonitor(Clock& clock, Settings settings, QObject* parent)
    : ReachabilityMonitor(parent), clock_(clock), settings_(std::move(settings)),
      network_(new QNetworkAccessManager(this)), timer_(clock.createTimer(this))
{
    // Each tick starts a detached poll; poll itself returns at once if another poll is still
    // running.
    connect(timer_, &ClockTimer::timeout, this, [this] { spawn(poll()); });
    if (settings_.useNetworkInformation && QNetworkInformation::loadDefaultBackend()) {
        if (QNetworkInformation* info = QNetworkInformation::instance()) {
            connect(info, &QNetworkInformation::reachabilityChanged, this,
                    [this](QNetworkInformation::Reachability reachability) {
                        // Announces the enum's key name, such as Online or Disconnected, as the
                        // change text.
                        emit changed(QString::fromLatin1(
                            QMetaEnum::fromType<QNetworkInformation::Reachability>().valueToKey(int(reachability))));
                    });
        }
    }
}

HttpReachabilityMonitor::HttpReachabilityMonitor(Clock& clock, QObject* parent)
    : HttpReachabilityMonitor(clock, Settings{BuildSettings::probeUrls()}, parent)
{
}

QCoro::Task<bool> HttpReachabilityMonitor::check()
{
    // Probes run one after another and stop at the first that answers.
    const QStringList urls = settings_.probeUrls;
    for (const QString& url : urls) {
        if (co_await probe(url))
            co_return true;
    }
    co_return false;
}

QCoro::Task<bool> HttpReachabilityMonitor::probe(QString url)
{
    QNetworkRequest request{QUrl(url)};
    // AlwaysNetwork keeps a cached answer from counting as reachable.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    BoundedReply answer(network_->head(request), clock_,
                        AnswerLimits{maxProbeAnswerSize, settings_.probeTimeout, settings_.probeTimeout});
    co_await answer.waitForFinished();
    // An HTTP answer of any status means the network carried the request.
    co_return answer.status() != 0;
}

void HttpReachabilityMonitor::addListener()
{
    // The first probe sets the baseline that later probes are compared with.
    if (listeners_++ == 0 && settings_.pollInterval.count() > 0)
        spawn(poll());
}

void HttpReachabilityMonitor::removeListener()
{
    // The count never drops below zero. Clearing the baseline on the last removal keeps the next
    // first probe from announcing a change.
    if (listeners_ > 0 && --listeners_ == 0) {
        timer_->stop();
        lastResult_.reset();
    }
}

QCoro::Task<> HttpReachabilityMonitor::poll()
{
    if (polling_)
        co_return;
    polling_ = true;
    // The monitor can be destroyed while the check is awaited; the pointer tells poll not to touch
    // its members in that case.
    QPointer self(this);
    const bool reachable = co_await check();
    if (!self)
        co_return;
    polling_ = false;
    const bool announce = lastResult_.has_value() && *lastResult_ != reachable;
    lastResult_ = reachable;
    // The timer is rearmed only after a poll finishes, so probes never overlap, and removing the
    // last listener ends the loop.
    if (listeners_ > 0)
        timer_->start(settings_.pollInterval, false);
    if (announce)
        emit changed(reachable ? QStringLiteral("online") : QStringLiteral("offline"));
}
