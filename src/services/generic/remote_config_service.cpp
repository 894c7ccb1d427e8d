/*
 * Turns the client's text values into a RemoteConfig. init must run once before the rest: it moves
 * the client from pending_ to client_, sets a one-hour minimum fetch interval and registers a
 * default for every key. fetchLatest logs any failure instead of throwing, and getLatest reads
 * whatever is active at that moment.
 */
#include "services/generic/remote_config_service.h"

#include "services/generic/logger.h"
#include "services/generic/remote_config_client.h"

#include <QSet>

#include <stdexcept>

namespace
{

const QString androidKey = QStringLiteral("androidStoreVersionCode");
const QString iosKey = QStringLiteral("iosStoreVersionCode");
const QString macosKey = QStringLiteral("macosVersionCode");
const QString windowsKey = QStringLiteral("windowsVersionCode");
const QString mandatoryKey = QStringLiteral("isUpdateMandatory");

int readInt(const std::optional<QString>& value)
{
    if (!value)
        return 0;
    bool ok = false;
    // Decimal only, after trimming: " 2231 " reads 2231, while "22a" or "2.5" read 0.
    const int number = value->trimmed().toInt(&ok, 10);
    return ok ? number : 0;
}

bool readBool(const std::optional<QString>& value)
{
    static const QSet<QString> truths = {"1", "true", "t", "yes", "y", "on"};
    // Case-insensitive after trimming: "Yes" and " TRUE " read true. Anything else, including
    // "false" or a missing value, reads false.
    return value && truths.contains(value->trimmed().toLower());
}

} // namespace

RemoteConfigService::RemoteConfigService(std::unique_ptr<RemoteConfigClient> client) : pending_(std::move(client)) {}

RemoteConfigService::~RemoteConfigService() = default;

QCoro::Task<> RemoteConfigService::init()
{
    if (!pending_)
        throw std::logic_error("RemoteConfigService initialised twice");
    client_ = std::move(pending_);
    // A 60 s fetch timeout and a 3600 s minimum interval replace the client's own defaults.
    co_await client_->setConfigSettings({std::chrono::seconds(60), std::chrono::seconds(3600)});
    const QString fallback = QString::number(defaultVersionCode);
    QHash<QString, QString> defaults;
    for (const QString& key : {androidKey, iosKey, macosKey, windowsKey})
        defaults.insert(key, fallback);
    defaults.insert(mandatoryKey, QStringLiteral("false"));
    co_await client_->setDefaults(defaults);
}

QCoro::Task<> RemoteConfigService::fetchLatest()
{
    static const Logger log(QStringLiteral("RemoteConfigService"));
    QString error;
    try {
        if (!client_)
            throw std::logic_error("RemoteConfigService used before init");
        co_await client_->fetchAndActivate();
        // Returns inside the try, so a successful fetch skips the warning below.
        co_return;
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    log.warning(error);
}

RemoteConfig RemoteConfigService::getLatest() const
{
    if (!client_)
        return RemoteConfig{};
    return RemoteConfig{
        readInt(client_->value(androidKey)), readInt(client_->value(iosKey)),        readInt(client_->value(macosKey)),
        readInt(client_->value(windowsKey)), readBool(client_->value(mandatoryKey)),
    };
}
