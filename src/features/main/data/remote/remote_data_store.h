#pragma once

#include "features/main/data/remote/remote_results.h"

#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class AppInfoStore;
class AppMessenger;
class AppNavigator;
class AuthInterceptor;
class Clock;
class CrashService;
class CredentialsStore;
class HttpClient;
class HttpError;
class SignOutHook;
struct RequestOptions;

// What the upload tells the service about this computer (from the device information).
struct UploadSourceDevice {
    QString model;
    QString osVersion;
};

// The one client of the cloud service's REST interface: sign-in, token renewal, activity types,
// athletes with tags, and the two-step upload of a recording. Every operation returns its result
// union and never throws: a failed exchange becomes noInternet (when offline) or failure with
// DETAILS; any other error is reported to the crash reporter and becomes failure. Owns the HTTP
// client and its interceptors (auth, token refresh, and network logging when file logging was
// on at construction). UI thread; owned by the registry.
class RemoteDataStore final : public QObject
{
public:
    // API answers: no pause over 30 s; whole within 2 min; at most 8 MiB (a large team's athletes
    // with their tags stay well below).
    static constexpr std::chrono::milliseconds apiTimeout{30000};
    static constexpr std::chrono::milliseconds apiDeadline{120000};
    static constexpr qint64 maxApiAnswerSize = 8 * 1024 * 1024;
    // The storage PUT: no pause over 60 s, however long the file takes to send; its answer, which
    // is not used, whole within 5 min of the file's last byte (the system may still be sending
    // what it buffered over a slow link) and at most 64 KiB.
    static constexpr std::chrono::milliseconds storageTimeout{60000};
    static constexpr std::chrono::milliseconds storageAnswerDeadline{300000};
    static constexpr qint64 maxStorageAnswerSize = 64 * 1024;

    struct Services {
        CrashService& crash;
        std::function<bool()> isInternetConnected;
        CredentialsStore& credentials;
        AppNavigator& navigator;
        AppMessenger& messenger;
        AppInfoStore& appInfo;
        SignOutHook& signOut;
        std::function<QCoro::Task<UploadSourceDevice>()> readDeviceInfo;
        Clock& clock;
    };

    RemoteDataStore(Services services, std::unique_ptr<AuthInterceptor> authInterceptor, QObject* parent = nullptr);
    ~RemoteDataStore() override;

    QCoro::Task<SignInRemoteResult> signIn(QString email, QString password);
    // Sent on a client of its own, outside the interceptor chain.
    QCoro::Task<UserCredentialsResult> refreshToken(UserCredentials credentials);
    QCoro::Task<ActivitiesResult> getActivities();
    // Sorted by lower-cased name (stable); of equal ids only the first stays.
    QCoro::Task<AthletesResult> getAthletes();
    // Begins the upload for the athlete, then PUTs the file (streamed) to the address returned.
    QCoro::Task<Rest::StoreResult> upload(QString activityType, QString filePath, QString athleteId,
                                          QString sensorName);

private:
    RequestOptions apiRequest(const QByteArray& method, const QString& path) const;
    template <typename Result> Result exchangeFailure(const HttpError& error, bool withUserMessage) const;
    template <typename Result> Result unexpectedFailure(std::exception_ptr error) const;
    // Runs `operation` and turns what it throws into the result's noInternet or failure case
    // (`withUserMessage`: the failure carries the answer's "userMessage").
    template <typename Result>
    QCoro::Task<Result> guarded(bool withUserMessage, std::function<QCoro::Task<Result>()> operation);

    Services services_;
    QUrl baseUrl_;
    HttpClient* client_;
    HttpClient* renewalClient_;
};
