#pragma once

#include "features/common/data/remote/interceptor.h"
#include "features/common/data/remote/request_retrier.h"
#include "services/generic/logger.h"

class AppMessenger;
class AppNavigator;
class CrashService;
class CredentialsStore;
class HttpClient;
class RemoteDataStore;
class SignOutHook;

// Answers a 401 or 403 of the cloud service by renewing the access token once and re-issuing
// the request with the new token; when the renewal fails, signs the user out, says so and shows
// the log-in screen. Its error queue makes concurrent 401/403 answers wait for each other, so
// only the first renews; the later ones find the token renewed and are only re-issued. A
// re-issued request skips this handler (and its queue) altogether. Owned by the REST client.
class RefreshTokenInterceptor final : public Interceptor
{
public:
    RefreshTokenInterceptor(HttpClient& client, CredentialsStore& credentials, AppNavigator& navigator,
                            AppMessenger& messenger, CrashService& crash, SignOutHook& signOut);

    // Set once, right after construction; a second call throws std::logic_error.
    void setRemoteDataStore(RemoteDataStore& remoteDataStore);

    QCoro::Task<ErrorStep> onError(HttpError error) override;
    bool takesError(const HttpError& error) const override;

private:
    QCoro::Task<ErrorStep> handle(HttpError error);
    QCoro::Task<HttpError> signOutAutomatically(HttpError error);
    QCoro::Task<ErrorStep> reissue(RequestOptions request);

    RequestRetrier retrier_;
    CredentialsStore& credentials_;
    AppNavigator& navigator_;
    AppMessenger& messenger_;
    CrashService& crash_;
    SignOutHook& signOut_;
    RemoteDataStore* remoteDataStore_ = nullptr;
    Logger log_;
};
