/*
 * Resolves each build setting at call time: the environment variable of the same name if it is
 * set, otherwise the value baked into the generated header. Nothing is cached, so the next call
 * sees a changed environment. The two key characters ignore the environment.
 */
#include "start/build_settings.h"

#include "generated_build_settings.h"

#include <QStringList>

namespace
{

QString setting(const char* name, const char* fallback)
{
    const QByteArray value = qgetenv(name);
    // An unset variable is null and falls back to the default. A variable set to an empty text is
    // not null and yields an empty setting.
    return value.isNull() ? QString::fromUtf8(fallback) : QString::fromUtf8(value);
}

} // namespace

namespace BuildSettings
{

QString appVersion()
{
    return setting("TAVRICK_APP_VERSION", TAVRICK_APP_VERSION);
}
QString buildNumber()
{
    return setting("TAVRICK_BUILD_NUMBER", TAVRICK_BUILD_NUMBER);
}
QString apiBaseUrl()
{
    return setting("TAVRICK_API_BASE_URL", TAVRICK_API_BASE_URL_DEFAULT);
}
QString storageHost()
{
    return setting("TAVRICK_STORAGE_HOST", TAVRICK_STORAGE_HOST_DEFAULT);
}
QString documentStoreBaseUrl()
{
    return setting("TAVRICK_DOCUMENT_STORE_BASE_URL", TAVRICK_DOCUMENT_STORE_BASE_URL_DEFAULT);
}
QString remoteConfigUrl()
{
    return setting("TAVRICK_REMOTE_CONFIG_URL", TAVRICK_REMOTE_CONFIG_URL_DEFAULT);
}
QString installationsUrl()
{
    return setting("TAVRICK_INSTALLATIONS_URL", TAVRICK_INSTALLATIONS_URL_DEFAULT);
}
QString projectId()
{
    return setting("TAVRICK_PROJECT_ID", TAVRICK_PROJECT_ID_DEFAULT);
}
QString apiKey()
{
    return setting("TAVRICK_API_KEY", TAVRICK_API_KEY_DEFAULT);
}
QString firmwareToolAssetPath()
{
    return setting("TAVRICK_FIRMWARE_TOOL_ASSET_PATH", TAVRICK_FIRMWARE_TOOL_ASSET_PATH_DEFAULT);
}
QString appId()
{
    return setting("TAVRICK_APP_ID", TAVRICK_APP_ID_DEFAULT);
}
QString appcastBaseUrl()
{
    return setting("TAVRICK_APPCAST_BASE_URL", TAVRICK_APPCAST_BASE_URL_DEFAULT);
}
QString supportBaseUrl()
{
    return setting("TAVRICK_SUPPORT_BASE_URL", TAVRICK_SUPPORT_BASE_URL_DEFAULT);
}
QStringList probeUrls()
{
    // Space-separated: "a  b" gives two addresses, and an empty setting gives an empty list.
    return setting("TAVRICK_PROBE_URLS", TAVRICK_PROBE_URLS_DEFAULT).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
int documentStorePollSeconds()
{
    bool ok = false;
    const int seconds =
        setting("TAVRICK_DOCUMENT_STORE_POLL_SECONDS", TAVRICK_DOCUMENT_STORE_POLL_SECONDS_DEFAULT).toInt(&ok);
    // Non-numeric, zero or negative values fall back to 20 seconds.
    return ok && seconds > 0 ? seconds : 20;
}
QChar assignmentsKeySeparator()
{
    return QChar(TAVRICK_ASSIGNMENTS_KEY_SEPARATOR);
}
QChar assignmentsKeyPad()
{
    return QChar(TAVRICK_ASSIGNMENTS_KEY_PAD);
}
QString externalAssetsDir()
{
    return setting("TAVRICK_EXTERNAL_ASSETS_DIR", TAVRICK_EXTERNAL_ASSETS_DIR_DEFAULT);
}

QString libusbFileName()
{
    return setting("TAVRICK_LIBUSB_FILE_NAME", TAVRICK_LIBUSB_FILE_NAME_DEFAULT);
}
qint64 maxRecordingBytes()
{
    bool ok = false;
    const qint64 value = setting("TAVRICK_MAX_RECORDING_BYTES", TAVRICK_MAX_RECORDING_BYTES_DEFAULT).toLongLong(&ok);
    // An invalid or negative override falls back to the generated default.
    return ok && value >= 0 ? value : QByteArray(TAVRICK_MAX_RECORDING_BYTES_DEFAULT).toLongLong();
}

} // namespace BuildSettings
