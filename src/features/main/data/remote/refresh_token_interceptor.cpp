/*
 * Turns a 401 or 403 answer into one token renewal and one re-issue. onError filters the status
 * and catches everything, handle renews or swaps in the stored token, reissue sends the copy
 * through RequestRetrier, and a failed renewal ends in signOutAutomatically. The copy is marked
 * isRetry, which takesError checks so that its own 401 is not renewed again.
 */
#include "features/main/data/remote/refresh_token_interceptor.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "features/common/data/remote/secret_mask.h"
#include "features/main/data/remote/credentials_store.h"
#include "features/main/data/remote/remote_data_store.h"
#include "features/main/data/remote/sign_out_hook.h"
#include "services/generic/crash/crash_rules.h"
#include "services/generic/crash/crash_service.h"

#include <stdexcept>

namespace
{

const QString interceptorName = QStringLiteral("RefreshTokenInterceptor");

QByteArray bearer(const QString& accessToken)
{
    return "Bearer " + accessToken.toUtf8();
}

} // namespace

RefreshTokenInterceptor::RefreshTokenInterceptor(HttpClient& client, CredentialsStore& credentials,
                                                 AppNavigator& navigator, AppMessenger& messenger, CrashService& crash,
                                                 SignOutHook& signOut)
    : retrier_(client), credentials_(credentials), navigator_(navigator), messenger_(messenger), crash_(crash),
      signOut_(signOut), log_(interceptorName)
{
}

// The store is passed in after construction because RemoteDataStore builds this interceptor in its
// own constructor and then hands itself over.
void RefreshTokenInterceptor::setRemoteDataStore(RemoteDataStore& remoteDataStore)
{
    if (remoteDataStore_)
        throw std::logic_error("RefreshTokenInterceptor: the RemoteDataStore is already set");
    remoteDataStore_ = &remoteDataStore;
}

bool RefreshTokenInterceptor::takesError(const HttpError& error) const
{
    return !error.request().isRetry;
}

QCoro::Task<Interceptor::ErrorStep> RefreshTokenInterceptor::onError(HttpError error)
{
    // Only an answered 401 or 403 is handled; any other failure passes on without a copy.
    const auto& response = error.response();
    if (!response || (response->statusCode != 401 && response->statusCode != 403))
        co_return std::move(error);
    // Whatever goes wrong in here, the request ends: with the re-issue's outcome or an error.
    std::optional<QString> failure;
    QString stackTrace;
    try {
        co_return co_await handle(error);
    } catch (...) {
        failure = CrashRules::describe(std::current_exception());
        stackTrace = CrashRules::currentStackTrace();
    }
    // Reached only when handle threw, so failure is always set; the original 401 or 403 is passed
    // on unchanged.
    crash_.reportUnexpectedError(*failure, stackTrace, interceptorName);
    co_return std::move(error);
}

QCoro::Task<Interceptor::ErrorStep> RefreshTokenInterceptor::handle(HttpError error)
{
    // Sign-in and reauthenticate requests (paths under /authentication/) are never renewed or
    // re-issued; their 401 passes on as it is.
    if (error.request().address().contains(QStringLiteral("/authentication/")))
        co_return error;
    log_.fine(QStringLiteral("401 / 403 Unauthorized detected"));

    // Without stored credentials, or without an Authorization header on the failed request, there
    // is no token to renew.
    const std::optional<UserCredentials> stored = credentials_.getUserCredentials();
    if (!stored)
        co_return error;
    const QByteArray sent = error.request().headers.value("Authorization");
    if (sent.isNull())
        co_return error;

    QByteArray renewed;
    // The failed request carried the stored token, so that token is renewed. Any other header
    // means an earlier 401 already saved a new token, which is reused.
    if (sent == bearer(stored->accessToken)) {
        if (!remoteDataStore_)
            throw std::logic_error("RefreshTokenInterceptor: no RemoteDataStore set");
        const UserCredentialsResult result = co_await remoteDataStore_->refreshToken(*stored);
        const auto* success = std::get_if<RemoteResultCase::SignedIn<RemoteResultCase::UserCredentialsRemote>>(&result);
        // Any case but success, noInternet included, signs the user out.
        if (!success)
            co_return co_await signOutAutomatically(std::move(error));
        // Saved before the re-issue so that a queued 401 comparing its header at the check above
        // finds the new token.
        credentials_.saveUserCredentials(success->userCredentials);
        renewed = bearer(success->userCredentials.accessToken);
    } else {
        log_.fine(QStringLiteral("The access token has been refreshed in the meantime."));
        renewed = bearer(stored->accessToken);
    }

    log_.fine(QStringLiteral("Retrying with new access token right now"));
    RequestOptions again = error.request();
    again.headers.set("Authorization", renewed);
    again.isRetry = true;
    co_return co_await reissue(std::move(again));
}

// An HttpError of the re-issue becomes the request's error; anything else is reported and wrapped
// as an unknown-kind HttpError, so the step always ends with an outcome.
QCoro::Task<Interceptor::ErrorStep> RefreshTokenInterceptor::reissue(RequestOptions request)
{
    std::optional<QString> failure;
    QString stackTrace;
    try {
        co_return co_await retrier_.requestRetry(request);
    } catch (const HttpError& reissueError) {
        co_return reissueError;
    } catch (...) {
        failure = CrashRules::describe(std::current_exception());
        stackTrace = CrashRules::currentStackTrace();
    }
    crash_.reportUnexpectedError(*failure, stackTrace, interceptorName);
    co_return HttpError(HttpError::Kind::unknown, request, std::nullopt, *failure, stackTrace);
}

QCoro::Task<HttpError> RefreshTokenInterceptor::signOutAutomatically(HttpError error)
{
    // Only the mask constant is logged, never the refresh token.
    log_.fine(QStringLiteral("Auto Logout refreshToken: ") + SecretMask::mask);
    co_await signOut_.call();
    messenger_.showInfoSnackBar(AppTexts::signedOutAutomatically());
    navigator_.moveToLogIn();
    co_return error;
}
