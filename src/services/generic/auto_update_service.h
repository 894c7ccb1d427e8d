#pragma once

#include "services/generic/appcast.h"

#include <QObject>
#include <QSet>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class QNetworkAccessManager;
class UpdatePrompt;
class UrlOpener;

// The self-updater: reads the appcast feed on a schedule and on request, and offers a newer
// release by opening its download page in the browser — it never downloads or installs code.
// Only https feeds are read (http only to this computer), and a release at or below our build
// number is never offered. UI thread; owned by the registry.
class AutoUpdateService final : public QObject
{
    Q_OBJECT
public:
    AutoUpdateService(Clock& clock, std::shared_ptr<UrlOpener> opener, std::shared_ptr<UpdatePrompt> prompt,
                      int currentBuild, QString feedBaseUrl, QObject* parent = nullptr);
    ~AutoUpdateService() override;

    // Points the updater at "<host>/appcast.xml" and checks every hour from then on. A feed
    // address that is not allowed turns the updater off (logged), it does not fail start-up.
    QCoro::Task<> init();
    // A check in the foreground: the result is always shown, also while a scheduled check runs.
    QCoro::Task<> checkForUpdates();
    // The release a check would offer now, read from the feed without showing anything; none when
    // there is none or the feed cannot be read (logged). One feed and one rule for both, so an
    // announced version is the one a check then offers.
    QCoro::Task<std::optional<AppcastItem>> newerRelease();

    static constexpr std::chrono::seconds checkInterval{3600};
    // Reading the feed: no pause over 60 s, whole within 2 min, at most 4 MiB (a feed lists a
    // few releases).
    static constexpr std::chrono::milliseconds feedTimeout{60000};
    static constexpr std::chrono::milliseconds feedDeadline{120000};
    static constexpr qint64 maxFeedSize = 4 * 1024 * 1024;

private:
    QCoro::Task<> setFeedUrl(QUrl url);
    QCoro::Task<> setScheduledCheckInterval(std::chrono::seconds interval);
    QCoro::Task<> scheduledCheck();
    QCoro::Task<> check(bool inBackground);
    struct LookUp {
        std::optional<AppcastItem> update;
        QString error; // empty when the feed was read
    };
    QCoro::Task<LookUp> lookUp();
    QCoro::Task<QList<AppcastItem>> readFeed();

    Clock& clock_;
    std::shared_ptr<UrlOpener> opener_;
    std::shared_ptr<UpdatePrompt> prompt_;
    int currentBuild_;
    QString feedBaseUrl_;
    QUrl feedUrl_;
    std::chrono::milliseconds interval_{checkInterval};
    ClockTimer* timer_;
    QNetworkAccessManager* network_;
    int runningChecks_ = 0;
    QSet<int> offeredInBackground_;
};
