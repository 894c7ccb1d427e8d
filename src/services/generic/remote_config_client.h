#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class FireService;
class QNetworkAccessManager;

// Client of the remote-configuration service's REST fetch protocol for this build's cloud
// project. Fetched values are activated at once and kept on disk with the time of the fetch, so
// the minimum fetch interval also holds across restarts. UI thread; owned by RemoteConfigService.
//
// Request:  POST <remoteConfigUrl>/projects/<projectId>/namespaces/firebase:fetch?key=<apiKey>
//           {"appInstanceId": "<installation id>", "appId": "<app id>", ...}
// Answer:   {"entries": {"macosVersionCode": "2231", ...}, "state": "UPDATE"}
class RemoteConfigClient final
{
public:
    struct Settings {
        // The whole fetch, also without a pause.
        std::chrono::seconds fetchTimeout{60};
        std::chrono::seconds minimumFetchInterval{43200};
    };
    // A fetch answer holds a few entries; a larger one fails the fetch.
    static constexpr qint64 maxFetchAnswerSize = 1024 * 1024;

    // `cacheFile` empty: "remote-config.json" in the app-support directory.
    RemoteConfigClient(FireService& fire, Clock& clock, QString cacheFile = {});
    ~RemoteConfigClient();

    QCoro::Task<> setConfigSettings(Settings settings);
    QCoro::Task<> setDefaults(QHash<QString, QString> defaults);
    // Fetches unless the last successful fetch is younger than the minimum interval, then
    // activates. True when new values became active. Throws std::runtime_error on failure.
    QCoro::Task<bool> fetchAndActivate();
    // The active value of `key`, else its default.
    std::optional<QString> value(const QString& key) const;

    // What the cache file holds: {"fetchTime": "<ISO date>", "entries": {"key": "value", ...}}.
    struct Cache {
        QDateTime fetchTime;
        QHash<QString, QString> entries;
    };
    // None when the file is unreadable in any part.
    static std::optional<Cache> readCache(QByteArrayView bytes);
    static QByteArray writeCache(const Cache& cache);
    // The values a fetch answer activates: its text entries, or `active` for "NO_CHANGE".
    // Throws std::runtime_error for an answer of another shape.
    static QHash<QString, QString> readFetchAnswer(QByteArrayView body, const QHash<QString, QString>& active);

private:
    void loadCache();
    void saveCache() const;
    FireService& fire_;
    Clock& clock_;
    QString cacheFile_;
    Settings settings_;
    QHash<QString, QString> defaults_;
    QHash<QString, QString> active_;
    std::optional<QDateTime> lastFetch_;
    bool cacheLoaded_ = false;
    std::unique_ptr<QNetworkAccessManager> network_;
};
