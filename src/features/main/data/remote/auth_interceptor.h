#pragma once

#include "features/common/data/remote/interceptor.h"

#include <QUrl>

class CredentialsStore;

// Puts "Authorization: Bearer <stored access token>" on every request to the cloud service's API
// host, except the authentication requests. Requests to any other host (the storage host that
// receives recordings above all) never carry the token. Owned by the REST client's chain.
class AuthInterceptor final : public Interceptor
{
public:
    // `apiBaseUrl` and `storageHost` default to the build settings.
    explicit AuthInterceptor(CredentialsStore& credentials, QUrl apiBaseUrl = {}, QString storageHost = {});

    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;

    bool sendsTokenTo(const QUrl& url) const;

private:
    CredentialsStore& credentials_;
    QUrl apiBaseUrl_;
    QString storageHost_;
};
