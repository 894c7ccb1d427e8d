#pragma once

#include "features/common/data/remote/answer_limits.h"
#include "features/common/data/remote/http_headers.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>
#include <variant>

// A request body streamed from a file of known length (recordings are never read whole).
struct FileBody {
    QString path;
    qint64 length = 0;
    bool operator==(const FileBody&) const = default;
};

// No body, a JSON document (keys keep their order) or a file.
using RequestBody = std::variant<std::monostate, nlohmann::ordered_json, FileBody>;

// Everything needed to send a request, and to send it once more after a token renewal.
struct RequestOptions {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    RequestBody body;
    // How long and how large its answer may be.
    AnswerLimits limits;
    // Set on a request re-issued after a token renewal: no second renewal is tried for it.
    bool isRetry = false;

    // The URL as logs and DETAILS show it: signature and credential query values masked.
    QString address() const;
    bool operator==(const RequestOptions&) const = default;
};

// An answer with a status; `body` is the decoded JSON of a JSON answer, the text of any other
// answer, and null when there was no body.
struct HttpResponse {
    RequestOptions request;
    int statusCode = 0;
    HttpHeaders headers;
    nlohmann::ordered_json body;

    bool hasBody() const { return !body.is_null(); }
};

// A failed exchange: an answer outside 200-299, a transport failure (refused, reset, timed out),
// or an error raised by an interceptor. Carries the stack trace of where it was made.
class HttpError final : public std::exception
{
public:
    enum class Kind { badResponse, connectionError, timeout, unknown };

    HttpError(Kind kind, RequestOptions request, std::optional<HttpResponse> response, QString message,
              std::optional<QString> causeStackTrace = std::nullopt);

    Kind kind() const { return kind_; }
    const RequestOptions& request() const { return request_; }
    RequestOptions& request() { return request_; }
    const std::optional<HttpResponse>& response() const { return response_; }
    const QString& message() const { return message_; }
    const QString& stackTrace() const { return stackTrace_; }
    // The stack trace of the program error this failure wraps, when it wraps one.
    const std::optional<QString>& causeStackTrace() const { return causeStackTrace_; }
    QString toString() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    Kind kind_;
    RequestOptions request_;
    std::optional<HttpResponse> response_;
    QString message_;
    std::optional<QString> causeStackTrace_;
    QString stackTrace_;
    std::string what_;
};

// An answer as the client's outcome: a response for a status of 200-299, else a bad response.
// The body is decoded as HttpResponse says; a JSON answer that nests deeper than
// JsonRead::maxDepth is refused unread, as a bad response that keeps its status and headers.
std::variant<HttpResponse, HttpError> judgedAnswer(const RequestOptions& request, int status, HttpHeaders headers,
                                                   const QByteArray& body);
