/*
 * Turns a raw HTTP answer into the client's outcome and builds the error value that travels
 * through the interceptor chain. judgedAnswer checks a JSON answer's nesting depth on the raw
 * bytes first, then decodes the body with decodeBody, and only then sorts by status. So a refused
 * answer has a null body, and any other answer keeps its decoded body whatever its status.
 * HttpError records the stack trace of the place where it is constructed and builds its what()
 * text once, from its kind and message.
 */
#include "features/common/data/remote/http_exchange.h"

#include "features/common/data/remote/secret_mask.h"
#include "features/common/utils/json_read.h"
#include "services/generic/crash/crash_rules.h"

namespace
{

QString kindName(HttpError::Kind kind)
{
    switch (kind) {
    case HttpError::Kind::badResponse:
        return QStringLiteral("bad response");
    case HttpError::Kind::connectionError:
        return QStringLiteral("connection error");
    case HttpError::Kind::timeout:
        return QStringLiteral("timeout");
    case HttpError::Kind::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

bool isJson(const QByteArray& contentType)
{
    // A substring match on the lower-cased value, so "application/json; charset=utf-8" and
    // "application/problem+json" both count as JSON.
    return contentType.toLower().contains("json");
}

// JSON answers become their document; any other body its text; no body null. A JSON answer that
// does not parse is kept as text.
nlohmann::ordered_json decodeBody(const QByteArray& bytes, const QByteArray& contentType)
{
    // An empty body, including a null array, becomes JSON null, so hasBody() is false for it.
    if (bytes.isEmpty())
        return nullptr;
    if (isJson(contentType)) {
        if (std::optional<nlohmann::ordered_json> document = JsonRead::parse(bytes))
            return std::move(*document);
    }
    // Non-JSON text, and JSON that fails to parse, are kept as UTF-8 text: a JSON answer of "{"
    // becomes the string "{".
    return QString::fromUtf8(bytes).toStdString();
}

} // namespace

QString RequestOptions::address() const
{
    return SecretMask::maskedText(url.toString());
}

HttpError::HttpError(Kind kind, RequestOptions request, std::optional<HttpResponse> response, QString message,
                     std::optional<QString> causeStackTrace)
    : kind_(kind), request_(std::move(request)), response_(std::move(response)), message_(std::move(message)),
      causeStackTrace_(std::move(causeStackTrace)), stackTrace_(CrashRules::currentStackTrace())
{
    // what() returns a pointer into this string, so the string is filled here, once, and stays
    // valid as long as the error lives.
    what_ = toString().toStdString();
}

QString HttpError::toString() const
{
    return QStringLiteral("HttpError [%1]: %2").arg(kindName(kind_), message_);
}

std::variant<HttpResponse, HttpError> judgedAnswer(const RequestOptions& request, int status, HttpHeaders headers,
                                                   const QByteArray& body)
{
    HttpResponse response;
    response.request = request;
    response.statusCode = status;
    // Read before the headers are moved into the response, which leaves `headers` empty.
    const QByteArray contentType = headers.value("content-type");
    response.headers = std::move(headers);
    // Refused unread (the body stays null): nothing may walk a document that deep.
    if (isJson(contentType) && JsonRead::nestsTooDeep(body)) {
        const QString message = QStringLiteral("The answer (status %1) nests lists and objects deeper than %2 levels")
                                    .arg(status)
                                    .arg(JsonRead::maxDepth);
        return HttpError(HttpError::Kind::badResponse, request, std::move(response), message);
    }
    response.body = decodeBody(body, contentType);
    // For example, a 204 with no body becomes a response with a null body, and a 404 with a JSON
    // body becomes a badResponse error that carries the decoded body.
    if (status < 200 || status > 299) {
        const QString message = QStringLiteral("The answer has the status %1, outside 200-299").arg(status);
        return HttpError(HttpError::Kind::badResponse, request, std::move(response), message);
    }
    return response;
}
