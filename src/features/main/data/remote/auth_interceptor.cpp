#include "features/main/data/remote/auth_interceptor.h"

#include "features/main/data/remote/credentials_store.h"
#include "start/build_settings.h"

AuthInterceptor::AuthInterceptor(CredentialsStore& credentials, QUrl apiBaseUrl, QString storageHost)
    : credentials_(credentials),
      apiBaseUrl_(apiBaseUrl.isEmpty() ? QUrl(BuildSettings::apiBaseUrl()) : std::move(apiBaseUrl)),
      storageHost_(storageHost.isEmpty() ? BuildSettings::storageHost() : std::move(storageHost))
{
}

bool AuthInterceptor::sendsTokenTo(const QUrl& url) const
{
    const QString address = url.toString();
    if (address.contains(QStringLiteral("/authentication/")))
        return false;
    // The storage host test searches the whole URL text, so a path or query that contains the host
    // name also withholds the token.
    if (!storageHost_.isEmpty() && address.contains(storageHost_, Qt::CaseInsensitive))
        return false;
    // Only the configured API host (same scheme, host and port) ever sees the token.
    return url.scheme().compare(apiBaseUrl_.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(apiBaseUrl_.host(), Qt::CaseInsensitive) == 0 &&
           url.port(url.scheme() == QLatin1String("https") ? 443 : 80) ==
               apiBaseUrl_.port(apiBaseUrl_.scheme() == QLatin1String("https") ? 443 : 80);
}

QCoro::Task<Interceptor::RequestStep> AuthInterceptor::onRequest(RequestOptions options)
{
    if (sendsTokenTo(options.url)) {
        // With no stored credentials, the request continues unchanged and carries no Authorization
        // header.
        if (const auto credentials = credentials_.getUserCredentials())
            options.headers.set("Authorization", "Bearer " + credentials->accessToken.toUtf8());
    }
    co_return options;
}
