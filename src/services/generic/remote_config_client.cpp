/*
 * Fetches remote-configuration values over REST, holds them as the active values and mirrors them
 * in a JSON cache file with the time of the last successful fetch. setDefaults loads that cache
 * once and registers fallbacks, and value looks in the active values before the defaults.
 * fetchAndActivate also loads the cache and skips the network while the last fetch is younger than
 * the minimum interval. Otherwise it posts the request, turns the answer into the new active
 * values and rewrites the cache.
 */
#include "services/generic/remote_config_client.h"

#include "features/common/data/remote/bounded_reply.h"
#include "features/common/utils/json_read.h"
#include "services/custom/firebase/fire_service.h"
#include "services/generic/clock.h"
#include "services/generic/file_storage_service.h"
#include "start/build_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrlQuery>

#include <stdexcept>

namespace
{

// The text values of an "entries" object; values of other types are left out.
QHash<QString, QString> entriesOf(const nlohmann::ordered_json& entries)
{
    QHash<QString, QString> result;
    // A non-object gives no entries rather than an error, and non-text values are dropped: {"a":
    // "1", "b": 2} yields only a.
    if (!entries.is_object())
        return result;
    for (const auto& [key, value] : entries.items()) {
        if (value.is_string())
            result.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
    return result;
}

} // namespace

RemoteConfigClient::RemoteConfigClient(FireService& fire, Clock& clock, QString cacheFile)
    : fire_(fire), clock_(clock), cacheFile_(std::move(cacheFile))
{
    // The default path follows the organization and application names, since AppDataLocation is
    // built from them.
    if (cacheFile_.isEmpty()) {
        cacheFile_ = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                         .filePath(QStringLiteral("remote-config.json"));
    }
}

RemoteConfigClient::~RemoteConfigClient() = default;

QCoro::Task<> RemoteConfigClient::setConfigSettings(Settings settings)
{
    settings_ = settings;
    co_return;
}

QCoro::Task<> RemoteConfigClient::setDefaults(QHash<QString, QString> defaults)
{
    defaults_ = std::move(defaults);
    // Reading the cache here lets value() answer with the last fetched values before any fetch in
    // this run.
    loadCache();
    co_return;
}

std::optional<QString> RemoteConfigClient::value(const QString& key) const
{
    if (const auto it = active_.constFind(key); it != active_.cend())
        return *it;
    if (const auto it = defaults_.constFind(key); it != defaults_.cend())
        return *it;
    return std::nullopt;
}

void RemoteConfigClient::loadCache()
{
    if (cacheLoaded_)
        return;
    // Set before opening, so a missing or broken file is not read again on later calls.
    cacheLoaded_ = true;
    QFile file(cacheFile_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (std::optional<Cache> cache = readCache(file.readAll())) {
        lastFetch_ = cache->fetchTime;
        active_ = std::move(cache->entries);
    }
}

std::optional<RemoteConfigClient::Cache> RemoteConfigClient::readCache(QByteArrayView bytes)
{
    const std::optional<nlohmann::ordered_json> json = JsonRead::parse(bytes);
    const std::optional<QString> fetchTime = json ? JsonRead::textMember(*json, "fetchTime") : std::nullopt;
    const nlohmann::ordered_json* entries = json ? JsonRead::member(*json, "entries") : nullptr;
    if (!fetchTime || !entries || !entries->is_object())
        return std::nullopt;
    Cache cache{QDateTime::fromString(*fetchTime, Qt::ISODateWithMs), entriesOf(*entries)};
    // A fetchTime that is not an ISO date gives an invalid QDateTime, and the whole cache is
    // refused.
    if (!cache.fetchTime.isValid())
        return std::nullopt;
    return cache;
}

QHash<QString, QString> RemoteConfigClient::readFetchAnswer(QByteArrayView body, const QHash<QString, QString>& active)
{
    const std::optional<nlohmann::ordered_json> json = JsonRead::parse(body);
    if (!json || !json->is_object())
        throw std::runtime_error("Remote configuration fetch failed: the answer is not a JSON object");
    const nlohmann::ordered_json* state = JsonRead::member(*json, "state");
    if (state && !state->is_string())
        throw std::runtime_error("Remote configuration fetch failed: the answer's state is not a text");
    // A missing state is taken like a change: the answer's entries replace the active values, and
    // an answer with no entries clears them.
    if (state && state->get_ref<const std::string&>() == "NO_CHANGE")
        return active;
    const nlohmann::ordered_json* entries = JsonRead::member(*json, "entries");
    return entries ? entriesOf(*entries) : QHash<QString, QString>();
}

void RemoteConfigClient::saveCache() const
{
    // saveCache runs only after fetchAndActivate has set lastFetch_, so the dereference holds a
    // value.
    const QByteArray bytes = writeCache(Cache{*lastFetch_, active_});
    QDir().mkpath(QFileInfo(cacheFile_).absolutePath());
    // QSaveFile writes to a temporary file, so a failed write leaves the previous cache file
    // whole.
    QSaveFile file(cacheFile_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0)
        throw std::runtime_error("Cannot store the remote configuration: " + file.errorString().toStdString());
    FileStorageService::commitFile(file);
}

QByteArray RemoteConfigClient::writeCache(const Cache& cache)
{
    nlohmann::ordered_json entries = nlohmann::ordered_json::object();
    for (auto it = cache.entries.cbegin(); it != cache.entries.cend(); ++it)
        entries[it.key().toStdString()] = it.value().toStdString();
    // Written in UTC, so the stored instant reads back the same in any time zone.
    const nlohmann::ordered_json json = {
        {"fetchTime", cache.fetchTime.toUTC().toString(Qt::ISODateWithMs).toStdString()},
        {"entries", entries},
    };
    return QByteArray::fromStdString(json.dump());
}

QCoro::Task<bool> RemoteConfigClient::fetchAndActivate()
{
    loadCache();
    const QDateTime now = clock_.now();
    // With a 3600 s interval, a fetch at 10:00 serves the cache until 11:00. A cache time later
    // than now gives a negative span, so the client fetches.
    if (lastFetch_ && lastFetch_->secsTo(now) >= 0 && lastFetch_->secsTo(now) < settings_.minimumFetchInterval.count())
        co_return false; // served from the cache

    const FireOptions options = fire_.options();
    const QString installationId = co_await fire_.installationId();
    QUrl url(options.remoteConfigUrl + QStringLiteral("/projects/%1/namespaces/firebase:fetch").arg(options.projectId));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), options.apiKey);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const nlohmann::ordered_json body = {
        {"appInstanceId", installationId.toStdString()},
        {"appId", options.appId.toStdString()},
        {"appVersion", BuildSettings::appVersion().toStdString()},
        {"appBuild", BuildSettings::buildNumber().toStdString()},
        {"languageCode", QLocale::system().name().toStdString()},
        {"platformVersion", "linux"},
        {"sdkVersion", "1.0.0"},
    };
    // Created on the first real fetch, so a client served from the cache never makes one.
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    BoundedReply answer(network_->post(request, QByteArray::fromStdString(body.dump())), clock_,
                        AnswerLimits{maxFetchAnswerSize, settings_.fetchTimeout, settings_.fetchTimeout});
    co_await answer.waitForFinished();

    const int status = answer.status();
    // Status 0 means no HTTP status arrived, so the reply's own error text names the cause.
    if (status == 0)
        throw std::runtime_error("Remote configuration fetch failed: " + answer.errorText().toStdString());
    if (status < 200 || status >= 300)
        throw std::runtime_error("Remote configuration fetch failed with HTTP status " + std::to_string(status));
    // Parsing may throw before active_ or lastFetch_ change, so a bad answer keeps the old values
    // and the old fetch time.
    const QHash<QString, QString> entries = readFetchAnswer(answer.body(), active_);
    const bool changed = entries != active_;
    active_ = entries;
    // The time read before the request starts the next interval, not the time the answer came.
    lastFetch_ = now;
    saveCache();
    co_return changed;
}
