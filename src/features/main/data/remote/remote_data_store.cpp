/*
 * Builds each REST request from the configured base address and runs it through guarded, which
 * turns every exception into the result's noInternet or failure case. Answers are decoded by
 * RestAnswers. Two HTTP clients are kept. client_ carries the auth, token-refresh and optional
 * logging interceptors. renewalClient_ has none and only sends the token renewal, so its own 401
 * never re-enters the refresh interceptor. Both clients are children of the store and are deleted
 * with it.
 */
#include "features/main/data/remote/remote_data_store.h"

#include "features/common/data/local/app_info_store.h"
#include "features/common/data/remote/error_details.h"
#include "features/common/data/remote/http_client.h"
#include "features/common/data/remote/logging_interceptor.h"
#include "features/main/data/remote/auth_interceptor.h"
#include "features/main/data/remote/refresh_token_interceptor.h"
#include "features/main/data/remote/rest_answers.h"
#include "services/generic/crash/crash_rules.h"
#include "services/generic/crash/crash_service.h"
#include "start/build_settings.h"

#include <QFileInfo>
#include <QPointer>

using nlohmann::ordered_json;
using namespace RemoteResultCase;

namespace
{

const QString reporterName = QStringLiteral("RemoteDataStore");
const QString authenticatePath = QStringLiteral("/api/2/authentication/authenticate");
const QString reauthenticatePath = QStringLiteral("/api/2/authentication/reauthenticate");
const QString activitiesPath = QStringLiteral("/api/sessions/activities");
const QString athletesPath = QStringLiteral("/api/video/getAthletesWithTags");
// The athlete id is appended: "/api/1/upload/begin/" + "a7".
const QString beginUploadPath = QStringLiteral("/api") + QStringLiteral("/1/upload/begin/");

// QString::toStdString encodes as UTF-8, the encoding nlohmann::json expects.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The gone-store case: only at the end of the process, reported like any unexpected error.
struct StoreGone : std::runtime_error {
    // Thrown when a QPointer finds the store deleted after an await; guarded then sees its own
    // pointer null as well and returns its fixed "destroyed" failure.
    StoreGone() : std::runtime_error("RemoteDataStore was destroyed during the request") {}
};

} // namespace

RemoteDataStore::RemoteDataStore(Services services, std::unique_ptr<AuthInterceptor> authInterceptor, QObject* parent)
    : QObject(parent), services_(std::move(services)), baseUrl_(BuildSettings::apiBaseUrl()),
      client_(new HttpClient(services_.clock, this)), renewalClient_(new HttpClient(services_.clock, this))
{
    client_->addInterceptor(std::move(authInterceptor));
    // addInterceptor returns the added interceptor by reference; the cast holds because it is the
    // RefreshTokenInterceptor just created.
    auto& refresh = static_cast<RefreshTokenInterceptor&>(client_->addInterceptor(
        std::make_unique<RefreshTokenInterceptor>(*client_, services_.credentials, services_.navigator,
                                                  services_.messenger, services_.crash, services_.signOut)));
    // Closes the loop: the interceptor calls refreshToken on this store when a token is stale.
    refresh.setRemoteDataStore(*this);
    // Read once: switching file logging later takes effect at the next start.
    if (services_.appInfo.trackLogsInFile())
        client_->addInterceptor(std::make_unique<LoggingInterceptor>());
}

RemoteDataStore::~RemoteDataStore() = default;

RequestOptions RemoteDataStore::apiRequest(const QByteArray& method, const QString& path) const
{
    RequestOptions options;
    options.method = method;
    QUrl url = baseUrl_;
    // The path is appended to any path the base address already has: base path "/v" and
    // "/api/sessions/activities" give "/v/api/sessions/activities".
    url.setPath(url.path() + path);
    options.url = url;
    options.limits = AnswerLimits{maxApiAnswerSize, apiTimeout, apiDeadline};
    return options;
}

// Index 1 of each result union is noInternet and index 2 is failure, in the order the unions
// declare them. Connectivity is asked at the time of the failure, so any failed exchange while
// offline reads as noInternet, whatever its kind.
template <typename Result> Result RemoteDataStore::exchangeFailure(const HttpError& error, bool withUserMessage) const
{
    using NoInternetCase = std::variant_alternative_t<1, Result>;
    using FailureCase = std::variant_alternative_t<2, Result>;
    if (!services_.isInternetConnected())
        return NoInternetCase{};
    return FailureCase{withUserMessage ? RestAnswers::userMessage(error) : std::nullopt, mapErrorDetails(error)};
}

// Reports the exception with the current stack to the crash service; the failure carries no user
// message, only the general details.
template <typename Result> Result RemoteDataStore::unexpectedFailure(std::exception_ptr error) const
{
    using FailureCase = std::variant_alternative_t<2, Result>;
    const QString text = CrashRules::describe(error);
    const QString stackTrace = CrashRules::currentStackTrace();
    services_.crash.reportUnexpectedError(text, stackTrace, reporterName);
    return FailureCase{std::nullopt, mapGeneralErrorDetails(text, stackTrace)};
}

template <typename Result>
QCoro::Task<Result> RemoteDataStore::guarded(bool withUserMessage, std::function<QCoro::Task<Result>()> operation)
{
    using FailureCase = std::variant_alternative_t<2, Result>;
    // operation is a parameter and so lives in this coroutine's frame, which keeps the lambda's
    // captures alive while its task runs. self guards against the store being deleted during the
    // await: if it is, no member is touched and the fixed failure below is returned.
    QPointer self(this);
    try {
        Result result = co_await operation();
        if (self)
            co_return result;
    } catch (const HttpError& error) {
        if (self)
            co_return exchangeFailure<Result>(error, withUserMessage);
    } catch (...) {
        if (self)
            co_return unexpectedFailure<Result>(std::current_exception());
    }
    co_return FailureCase{std::nullopt, QStringLiteral("RemoteDataStore was destroyed")};
}

QCoro::Task<SignInRemoteResult> RemoteDataStore::signIn(QString email, QString password)
{
    RequestOptions options = apiRequest("POST", authenticatePath);
    options.body = ordered_json{{"email", utf8(email)}, {"password", utf8(password)}};
    // signIn itself is not a coroutine; it returns guarded's task, so everything the lambda needs
    // is captured by value.
    return guarded<SignInRemoteResult>(true, [this, options, email]() -> QCoro::Task<SignInRemoteResult> {
        const HttpResponse response = co_await client_->request(options);
        const SignedInAccount account = RestAnswers::signedIn(response.body, email);
        co_return SignedIn<SignInRemote>{account.userCredentials, account.user, account.athletes};
    });
}

QCoro::Task<UserCredentialsResult> RemoteDataStore::refreshToken(UserCredentials credentials)
{
    RequestOptions options = apiRequest("POST", reauthenticatePath);
    options.body = ordered_json{{"refreshToken", utf8(credentials.refreshToken)}};
    return guarded<UserCredentialsResult>(
        true, [this, options, email = credentials.email]() -> QCoro::Task<UserCredentialsResult> {
            const HttpResponse response = co_await renewalClient_->request(options);
            const SignedInAccount account = RestAnswers::signedIn(response.body, email);
            co_return SignedIn<UserCredentialsRemote>{account.userCredentials, account.user, account.athletes};
        });
}

QCoro::Task<ActivitiesResult> RemoteDataStore::getActivities()
{
    // false: these failures never carry the service's userMessage.
    return guarded<ActivitiesResult>(false, [this]() -> QCoro::Task<ActivitiesResult> {
        const HttpResponse response = co_await client_->request(apiRequest("GET", activitiesPath));
        co_return Activities{RestAnswers::activities(response.body)};
    });
}

QCoro::Task<AthletesResult> RemoteDataStore::getAthletes()
{
    return guarded<AthletesResult>(false, [this]() -> QCoro::Task<AthletesResult> {
        const HttpResponse response = co_await client_->request(apiRequest("GET", athletesPath));
        co_return Athletes{RestAnswers::athletes(response.body)};
    });
}

QCoro::Task<Rest::StoreResult> RemoteDataStore::upload(QString activityType, QString filePath, QString athleteId,
                                                       QString sensorName)
{
    return guarded<Rest::StoreResult>(
        false, [this, activityType, filePath, athleteId, sensorName]() -> QCoro::Task<Rest::StoreResult> {
            // A missing or unreadable file fails before anything is sent (never an empty PUT).
            const QFileInfo file(filePath);
            if (!file.isFile() || !file.isReadable())
                throw std::runtime_error("The recording file " + file.fileName().toStdString() + " cannot be read");

            QPointer self(this);
            // The device information is read before anything is sent; each await below is followed
            // by a check that the store still exists.
            const UploadSourceDevice device = co_await services_.readDeviceInfo();
            if (!self)
                throw StoreGone();
            const ordered_json sourceMetadata = {{"appVersion", utf8(services_.appInfo.currentVersionFull())},
                                                 {"phoneManufacturer", "Apple"},
                                                 {"phoneModel", utf8(device.model)},
                                                 {"macOsVersion", utf8(device.osVersion)}};

            RequestOptions begin = apiRequest("POST", beginUploadPath + athleteId);
            // fileId is the file name up to its first dot: "rec1.session.bin" gives "rec1".
            // sourceMetadata is sent as JSON text inside the body, not as a nested object.
            begin.body = ordered_json{{"fileId", utf8(file.fileName().section(QLatin1Char('.'), 0, 0))},
                                      {"activityType", utf8(activityType)},
                                      {"doneRecording", true},
                                      {"asiSensorId", utf8(sensorName)},
                                      {"sourceMetadata", sourceMetadata.dump()}};
            const HttpResponse answer = co_await client_->request(begin);
            if (!self)
                throw StoreGone();
            // A begin answer without a text "url" throws JsonFormatError and ends as failure
            // before the PUT.
            const QUrl storageUrl = RestAnswers::uploadUrl(answer.body);

            // The size is read once and used for both the content-length header and the streamed
            // body, so the two agree.
            const qint64 length = QFileInfo(filePath).size();
            RequestOptions put;
            put.method = "PUT";
            // The storage address is used as returned, not joined to the base address; the PUT
            // still goes through client_ and its interceptors.
            put.url = storageUrl;
            put.headers.set("content-type", "application/octet-stream");
            put.headers.set("content-length", QByteArray::number(length));
            put.body = FileBody{filePath, length};
            put.limits = AnswerLimits{maxStorageAnswerSize, storageTimeout, storageAnswerDeadline};
            // The PUT's answer is not read; reaching here means only that the exchange did not
            // throw.
            co_await client_->request(put);
            co_return Stored{};
        });
}
