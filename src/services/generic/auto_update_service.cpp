/*
 * Runs update checks against an appcast feed. init fixes the feed address and arms a single-shot
 * timer whose timeout runs scheduledCheck, which rearms it after each check ends. Every path goes
 * through lookUp, which reads the feed with a bounded reply, parses it and picks the newest https
 * release, turning any failure into error text. check shows the outcome through UpdatePrompt and
 * opens the page with UrlOpener when the user accepts.
 */
#include "services/generic/auto_update_service.h"

#include "features/common/data/remote/bounded_reply.h"
#include "services/generic/clock.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"
#include "services/generic/update_prompt.h"
#include "services/generic/url_opener.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>

namespace
{

const Logger& log()
{
    static const Logger logger(QStringLiteral("AutoUpdateService"));
    return logger;
}

} // namespace

AutoUpdateService::AutoUpdateService(Clock& clock, std::shared_ptr<UrlOpener> opener,
                                     std::shared_ptr<UpdatePrompt> prompt, int currentBuild, QString feedBaseUrl,
                                     QObject* parent)
    : QObject(parent), clock_(clock), opener_(std::move(opener)), prompt_(std::move(prompt)),
      currentBuild_(currentBuild), feedBaseUrl_(std::move(feedBaseUrl)), timer_(clock.createTimer(this)),
      network_(new QNetworkAccessManager(this))
{
    // The timer is created with this object as its parent and the connection's context is this, so
    // a timeout can no longer reach the lambda once the service is gone.
    connect(timer_, &ClockTimer::timeout, this, [this] { spawn(scheduledCheck()); });
}

AutoUpdateService::~AutoUpdateService() = default;

QCoro::Task<> AutoUpdateService::init()
{
    QString base = feedBaseUrl_;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    co_await setFeedUrl(QUrl(base + QStringLiteral("/appcast.xml"), QUrl::StrictMode));
    co_await setScheduledCheckInterval(checkInterval);
}

QCoro::Task<> AutoUpdateService::setFeedUrl(QUrl url)
{
    if (Appcast::isAllowedFeedUrl(url)) {
        feedUrl_ = url;
    } else {
        // Clearing leaves feedUrl_ invalid, which keeps the timer from starting and makes lookUp
        // answer that no feed is set.
        feedUrl_.clear();
        log().warning(QStringLiteral("update feed refused, only https is read: ") + url.toString());
    }
    co_return;
}

QCoro::Task<> AutoUpdateService::setScheduledCheckInterval(std::chrono::seconds interval)
{
    interval_ = interval;
    if (feedUrl_.isValid())
        timer_->start(interval_, false);
    co_return;
}

// The next scheduled check is an interval after this one ends.
QCoro::Task<> AutoUpdateService::scheduledCheck()
{
    QPointer self(this);
    co_await check(true);
    // self is null when the service was destroyed during the check, and members must not be
    // touched then.
    if (self && feedUrl_.isValid())
        timer_->start(interval_, false);
}

QCoro::Task<> AutoUpdateService::checkForUpdates()
{
    co_await check(false);
}

QCoro::Task<QList<AppcastItem>> AutoUpdateService::readFeed()
{
    QNetworkRequest request(feedUrl_);
    // A redirect must not lead away from https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    BoundedReply answer(network_->get(request), clock_, AnswerLimits{maxFeedSize, feedTimeout, feedDeadline});
    co_await answer.waitForFinished();
    const int status = answer.status();
    // A status of 0 is taken to mean that no HTTP answer arrived, so the reply's error text is
    // reported instead.
    if (status == 0)
        throw AppcastError("Cannot read the update feed: " + answer.errorText().toStdString());
    if (status < 200 || status >= 300)
        throw AppcastError("Cannot read the update feed: HTTP status " + std::to_string(status));
    co_return Appcast::parse(answer.body());
}

QCoro::Task<AutoUpdateService::LookUp> AutoUpdateService::lookUp()
{
    if (!feedUrl_.isValid())
        co_return LookUp{std::nullopt, QStringLiteral("No update feed is set.")};
    QPointer self(this);
    // Counted before the await, so check can see a lookup in flight; the early return for a
    // missing feed leaves the count alone.
    ++runningChecks_;
    LookUp result;
    try {
        const QList<AppcastItem> items = co_await readFeed();
        result.update = Appcast::newestUpdate(items, currentBuild_);
    } catch (const std::exception& e) {
        result.error = QString::fromStdString(e.what());
    }
    if (self) {
        --runningChecks_;
        if (!result.error.isEmpty())
            log().warning(result.error);
    }
    co_return result;
}

QCoro::Task<std::optional<AppcastItem>> AutoUpdateService::newerRelease()
{
    const LookUp found = co_await lookUp();
    co_return found.update;
}

QCoro::Task<> AutoUpdateService::check(bool inBackground)
{
    // A scheduled check gives way to any running check; a check the user asked for always runs
    // and answers, even while a scheduled one is under way.
    if (inBackground && runningChecks_ > 0)
        co_return;
    QPointer self(this);
    const LookUp found = co_await lookUp();
    if (!self)
        co_return;
    if (!found.error.isEmpty()) {
        if (!inBackground)
            prompt_->showCheckFailed(found.error);
        co_return;
    }
    if (!found.update) {
        if (!inBackground)
            prompt_->showUpToDate();
        co_return;
    }
    // A background check offers each build once per service lifetime. A foreground offer also
    // records the build, so once 2231 was offered by hand, a later scheduled check finding 2231
    // stays silent.
    const AppcastItem update = *found.update;
    if (inBackground && offeredInBackground_.contains(update.buildNumber))
        co_return; // already offered in this session
    offeredInBackground_.insert(update.buildNumber);
    log().info(QStringLiteral("update available ") + update.toString());
    // Local copies keep the prompt and opener alive past the await even if the service is
    // destroyed while the prompt is open.
    std::shared_ptr<UpdatePrompt> prompt = prompt_;
    std::shared_ptr<UrlOpener> opener = opener_;
    if (co_await prompt->offerUpdate(update))
        opener->open(update.downloadPage);
}
