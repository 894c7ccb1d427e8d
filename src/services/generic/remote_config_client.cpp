#include "services/generic/remote_config_client.h"

#include "services/custom/firebase/fire_service.h"
#include "services/generic/clock.h"
#include "start/build_settings.h"

#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <stdexcept>

RemoteConfigClient::RemoteConfigClient(FireService& fire, Clock& clock, QString cacheFile)
    : fire_(fire), clock_(clock), cacheFile_(std::move(cacheFile))
{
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
    cacheLoaded_ = true;
    QFile file(cacheFile_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_object() || !json.contains("fetchTime") || !json["fetchTime"].is_string() ||
        !json.contains("entries") || !json["entries"].is_object())
        return; // unreadable cache: as if never fetched
    const QDateTime fetchTime =
        QDateTime::fromString(QString::fromStdString(json["fetchTime"].get<std::string>()), Qt::ISODateWithMs);
    if (!fetchTime.isValid())
        return;
    QHash<QString, QString> entries;
    for (const auto& [key, value] : json["entries"].items()) {
        if (value.is_string())
            entries.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
    lastFetch_ = fetchTime;
    active_ = entries;
}

void RemoteConfigClient::saveCache() const
{
    nlohmann::ordered_json entries = nlohmann::ordered_json::object();
    for (auto it = active_.cbegin(); it != active_.cend(); ++it)
        entries[it.key().toStdString()] = it.value().toStdString();
    const nlohmann::ordered_json json = {
        {"fetchTime", lastFetch_->toUTC().toString(Qt::ISODateWithMs).toStdString()},
        {"entries", entries},
    };
    QDir().mkpath(QFileInfo(cacheFile_).absolutePath());
    QSaveFile file(cacheFile_);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromStdString(json.dump())) < 0 || !file.commit())
        throw std::runtime_error("Cannot store the remote configuration: " + file.errorString().toStdString());
}

QCoro::Task<bool> RemoteConfigClient::fetchAndActivate()
{
    loadCache();
    const QDateTime now = clock_.now();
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
    request.setTransferTimeout(int(std::chrono::milliseconds(settings_.fetchTimeout).count()));
    const nlohmann::ordered_json body = {
        {"appInstanceId", installationId.toStdString()},
        {"appId", options.appId.toStdString()},
        {"appVersion", BuildSettings::appVersion().toStdString()},
        {"appBuild", BuildSettings::buildNumber().toStdString()},
        {"languageCode", QLocale::system().name().toStdString()},
        {"platformVersion", "linux"},
        {"sdkVersion", "1.0.0"},
    };
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    std::unique_ptr<QNetworkReply> reply(network_->post(request, QByteArray::fromStdString(body.dump())));
    co_await reply.get();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        throw std::runtime_error("Remote configuration fetch failed: " + reply->errorString().toStdString());
    if (status < 200 || status >= 300)
        throw std::runtime_error("Remote configuration fetch failed with HTTP status " + std::to_string(status));
    const auto json = nlohmann::json::parse(reply->readAll().toStdString(), nullptr, false);
    if (!json.is_object())
        throw std::runtime_error("Remote configuration fetch failed: the answer is not a JSON object");
    const std::string state = json.value("state", std::string("UPDATE"));

    QHash<QString, QString> entries;
    if (state == "NO_CHANGE") {
        entries = active_;
    } else if (json.contains("entries") && json["entries"].is_object()) {
        for (const auto& [key, value] : json["entries"].items()) {
            if (value.is_string())
                entries.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
        }
    }
    const bool changed = entries != active_;
    active_ = entries;
    lastFetch_ = now;
    saveCache();
    co_return changed;
}
