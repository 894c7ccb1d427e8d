/*
 * Builds browser addresses from the build settings: the forgot-password page keeps only the API's
 * host under https, and the web app is the API's root.
 */
#include "start/web_addresses.h"

#include "start/build_settings.h"

#include <QUrl>

namespace WebAddresses
{

QString forgotPassword()
{
    return QStringLiteral("https://") + QUrl(BuildSettings::apiBaseUrl()).host() + QStringLiteral("/forgot-password");
}

QString support()
{
    return BuildSettings::supportBaseUrl() + QStringLiteral("/tavrick-sync-for-mac-and-pc");
}

QString webApp()
{
    // Resolving "/" drops the API URL's path and query but keeps its scheme, host and port.
    return QUrl(BuildSettings::apiBaseUrl()).resolved(QUrl(QStringLiteral("/"))).toString();
}

} // namespace WebAddresses
