// The cloud service's REST answers, read as the HTTP client and RemoteDataStore read them: the
// answer judged and decoded by the client, logged by the logging interceptor, then read by the
// operation that asked (sign-in, renewal, activities, athletes, upload begin), with the
// DETAILS text and the user message of a failure. The operations turn every error into their
// failure case, as this does; credentials that a sign-in yields are stored and read back as the
// local store does, catching nothing there.
// Input: an operation byte, a u16 status, a flags byte (bit 0: a JSON content type), the body.
#include "features/common/data/remote/error_details.h"
#include "features/common/data/remote/http_exchange.h"
#include "features/common/data/remote/logging_interceptor.h"
#include "features/main/data/local/models/user_credentials_db.h"
#include "features/main/data/remote/rest_answers.h"
#include "fuzz_support.h"
#include "services/generic/crash/crash_rules.h"
#include "services/generic/logger.h"

#include <QCoreApplication>

namespace
{

enum class Operation { signIn, refreshToken, activities, athletes, uploadBegin };

RequestOptions requestOf(Operation operation)
{
    const QString paths[] = {
        QStringLiteral("/api/2/authentication/authenticate"), QStringLiteral("/api/2/authentication/reauthenticate"),
        QStringLiteral("/api/sessions/activities"), QStringLiteral("/api/video/getAthletesWithTags"),
        QStringLiteral("/api/1/upload/begin/ath-1")};
    RequestOptions request;
    request.method = operation == Operation::activities || operation == Operation::athletes ? "GET" : "POST";
    request.url = QUrl(QStringLiteral("https://api.example.com") + paths[int(operation)]);
    if (operation == Operation::signIn)
        request.body = nlohmann::ordered_json{{"email", "coach@example.com"}, {"password", "secret"}};
    return request;
}

// The credentials a sign-in or renewal yields; none for the other operations.
std::optional<UserCredentials> readAnswer(Operation operation, const HttpResponse& response)
{
    switch (operation) {
    case Operation::signIn:
    case Operation::refreshToken:
        return RestAnswers::signedIn(response.body, Fuzz::userEmail).userCredentials;
    case Operation::activities:
        RestAnswers::activities(response.body);
        break;
    case Operation::athletes:
        RestAnswers::athletes(response.body);
        break;
    case Operation::uploadBegin:
        RestAnswers::uploadUrl(response.body);
        break;
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    LogHub::setRootLevel(LogHub::levelAll);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Bytes input(data, size);
    const auto operation = Operation(input.byte() % 5);
    const int status = input.u16();
    HttpHeaders headers;
    headers.add("Content-Type", input.byte() & 1 ? "application/json; charset=utf-8" : "text/plain");
    const QByteArray body = input.rest().toByteArray();

    std::variant<HttpResponse, HttpError> outcome = judgedAnswer(requestOf(operation), status, headers, body);
    if (const auto* response = std::get_if<HttpResponse>(&outcome)) {
        LoggingInterceptor::responseText(*response);
        std::optional<UserCredentials> credentials;
        try {
            credentials = readAnswer(operation, *response);
        } catch (...) {
            mapGeneralErrorDetails(CrashRules::describe(std::current_exception()), QString());
        }
        // The credentials are stored and read back from then on; nothing catches a failure there.
        if (credentials)
            UserCredentialsDb::fromUserCredentials(*credentials).map();
        return 0;
    }
    const HttpError& error = std::get<HttpError>(outcome);
    LoggingInterceptor::errorText(error);
    mapErrorDetails(error);
    RestAnswers::userMessage(error);
    return 0;
}
