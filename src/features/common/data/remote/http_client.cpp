/*
 * Runs HTTP requests through an ordered chain of interceptors. Request handlers run first, until
 * one answers or fails. The network send comes next, then response handlers on a success, then the
 * handlers of those links that take the error on a failure. `send` follows redirects itself. Each
 * hop goes through `sendOnce`, which uses QNetworkAccessManager with a bounded reader, or a
 * `FileUploadExchange` for file bodies. A `QPointer` to the client is checked after every await,
 * so a client destroyed mid-request ends the request with a "client closed" error instead of
 * touching freed state.
 */
#include "features/common/data/remote/http_client.h"

#include "features/common/data/remote/bounded_reply.h"
#include "features/common/data/remote/file_upload_exchange.h"
#include "features/common/data/remote/secret_mask.h"
#include "services/generic/crash/crash_rules.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <cstring>

#include <QCoro/QCoroSignal>

namespace
{

constexpr int maxRedirects = 5;

// Rethrowing the captured exception keeps an HttpError as it is. Any other exception becomes an
// `unknown` error carrying its description and a stack trace.
HttpError programError(const RequestOptions& request, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& httpError) {
        return httpError;
    } catch (...) {
        return HttpError(HttpError::Kind::unknown, request, std::nullopt, CrashRules::describe(error),
                         CrashRules::currentStackTrace());
    }
}

HttpError clientGone(const RequestOptions& request)
{
    return HttpError(HttpError::Kind::unknown, request, std::nullopt, QStringLiteral("The HTTP client was closed"));
}

// A request body Qt cannot rewind. Qt sends a request again on its own when the connection
// closes before the answer; with this body it fails instead, for a POST may not arrive twice.
class UnrewindableBody final : public QIODevice
{
public:
    // Opened read-only at once, since Qt reads the device as soon as the request starts.
    UnrewindableBody(QByteArray bytes, QObject* parent) : QIODevice(parent), bytes_(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    // Being sequential tells Qt the device cannot seek, so Qt cannot reset it to send the body a
    // second time.
    bool isSequential() const override { return true; }
    // Adds what QIODevice has buffered to the bytes not yet handed to it.
    qint64 bytesAvailable() const override { return bytes_.size() - read_ + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, bytes_.size() - read_);
        // Reports the end of the body as -1 once every byte has been read.
        if (count <= 0)
            return -1;
        std::memcpy(data, bytes_.constData() + read_, size_t(count));
        read_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 read_ = 0;
};

// 300, 304 and 305 are not treated as redirects, so they reach the caller as answers.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

// The request a redirect answer asks for: 303 (and 301/302 after a POST) turn into a GET
// without body; off the first request's origin no credential header goes along.
RequestOptions redirected(const RequestOptions& hop, const QUrl& target, int status, const QUrl& origin)
{
    RequestOptions next = hop;
    next.url = target;
    // A HEAD keeps its method. 307 and 308 keep both method and body.
    if (status == 303 || ((status == 301 || status == 302) && hop.method == "POST")) {
        if (hop.method != "HEAD")
            next.method = "GET";
        next.body = std::monostate{};
        next.headers.remove("content-type");
        next.headers.remove("content-length");
    }
    // The comparison is against the first request's URL, so a credential header dropped on one hop
    // stays dropped on later hops back to the origin. The loop walks `hop`'s fields while removing
    // from `next`.
    if (!sameOrigin(target, origin)) {
        for (const auto& [name, value] : hop.headers.fields()) {
            if (SecretMask::isSecretHeader(name) || name.compare("proxy-authorization", Qt::CaseInsensitive) == 0)
                next.headers.remove(name);
        }
    }
    return next;
}

} // namespace

HttpClient::HttpClient(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), network_(new QNetworkAccessManager(this))
{
    // Qt must not follow redirects itself; `send` does, with its own rules.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpClient::~HttpClient() = default;

// The link owns the interceptor; the returned reference stays valid while the client lives.
// Interceptors act in the order they were added.
Interceptor& HttpClient::addInterceptor(std::unique_ptr<Interceptor> interceptor)
{
    auto link = std::make_unique<Link>();
    link->interceptor = std::move(interceptor);
    Interceptor& added = *link->interceptor;
    links_.push_back(std::move(link));
    return added;
}

QCoro::Task<HttpResponse> HttpClient::request(RequestOptions options)
{
    QPointer<HttpClient> self(this);
    // A snapshot of the chain, so interceptors added while this request waits do not join it
    // halfway.
    std::vector<Link*> links;
    for (const auto& link : links_)
        links.push_back(link.get());

    // Request handlers, in order, until one answers or fails the request.
    Interceptor::RequestStep step = options;
    for (Link* link : links) {
        if (!std::holds_alternative<RequestOptions>(step))
            break;
        // Copied because `step` is overwritten by the handler's result.
        const RequestOptions current = std::get<RequestOptions>(step);
        // The value awaited from the link's `requests` is held in `turn` for the length of the
        // handler call.
        auto turn = co_await link->requests.next();
        try {
            step = co_await link->interceptor->onRequest(current);
        } catch (...) {
            step = programError(current, std::current_exception());
        }
        if (!self)
            throw clientGone(current);
    }

    Outcome outcome = HttpResponse{};
    // A failure produced by a request handler skips the response handlers and goes straight to the
    // error handlers.
    bool answered = true; // an answer from the network or from a request handler
    if (auto* ready = std::get_if<RequestOptions>(&step)) {
        outcome = co_await send(*ready);
        if (!self)
            throw clientGone(*ready);
    } else if (auto* response = std::get_if<HttpResponse>(&step)) {
        outcome = std::move(*response);
    } else {
        outcome = std::get<HttpError>(std::move(step));
        answered = false;
    }

    // The answer and the failure move from link to link: an answer is never copied whole.
    if (answered && std::holds_alternative<HttpResponse>(outcome)) {
        for (Link* link : links) {
            if (!std::holds_alternative<HttpResponse>(outcome))
                break;
            // The request is copied before the response is moved into the handler, so a throwing
            // handler's error can still name it.
            const RequestOptions request = std::get<HttpResponse>(outcome).request;
            auto turn = co_await link->responses.next();
            try {
                Interceptor::ResponseStep next =
                    co_await link->interceptor->onResponse(std::get<HttpResponse>(std::move(outcome)));
                if (auto* failed = std::get_if<HttpError>(&next))
                    outcome = std::move(*failed);
                else
                    outcome = std::get<HttpResponse>(std::move(next));
            } catch (...) {
                outcome = programError(request, std::current_exception());
            }
            if (!self)
                throw clientGone(request);
        }
        if (auto* response = std::get_if<HttpResponse>(&outcome))
            co_return std::move(*response);
    }

    // Only links whose `takesError` accepts the error see it. A handler that recovers returns its
    // response directly, without the response handlers running again.
    HttpError error = std::get<HttpError>(std::move(outcome));
    for (Link* link : links) {
        if (!link->interceptor->takesError(error))
            continue;
        const RequestOptions request = error.request();
        auto turn = co_await link->errors.next();
        try {
            Interceptor::ErrorStep next = co_await link->interceptor->onError(std::move(error));
            if (auto* response = std::get_if<HttpResponse>(&next))
                co_return std::move(*response);
            error = std::get<HttpError>(std::move(next));
        } catch (...) {
            error = programError(request, std::current_exception());
        }
        if (!self)
            throw clientGone(request);
    }
    // No error handler recovered, so the final error reaches the caller as an exception.
    throw error;
}

QCoro::Task<HttpClient::Outcome> HttpClient::send(RequestOptions options)
{
    // Redirects are followed here, not by Qt, which would carry every header to any host.
    QPointer<HttpClient> self(this);
    RequestOptions hop = options;
    for (int redirects = 0;; ++redirects) {
        // Errors below always name the original `options`, not the current hop.
        Outcome outcome = co_await sendOnce(hop);
        if (!self)
            co_return clientGone(options);
        const auto* error = std::get_if<HttpError>(&outcome);
        const std::optional<HttpResponse>* answer = error ? &error->response() : nullptr;
        // Only an error carrying a redirect answer with a Location header is followed. Every other
        // outcome, success included, is returned as it is.
        if (!answer || !*answer || !isRedirect((*answer)->statusCode) || !(*answer)->headers.contains("location"))
            co_return outcome;
        const QUrl target = hop.url.resolved(QUrl::fromEncoded((*answer)->headers.value("location")));
        // `redirects` counts hops already followed, so five are followed and a sixth redirect
        // answer fails.
        if (redirects == maxRedirects)
            co_return HttpError(HttpError::Kind::connectionError, options, std::nullopt,
                                QStringLiteral("More than %1 redirects").arg(maxRedirects));
        // Only http and https targets are followed. A request that started on https never moves to
        // http.
        if (!target.isValid() ||
            (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")) ||
            (options.url.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")))
            co_return HttpError(HttpError::Kind::connectionError, options, std::nullopt,
                                QStringLiteral("Redirect to a less safe address refused"));
        hop = redirected(hop, target, (*answer)->statusCode, options.url);
    }
}

QCoro::Task<HttpClient::Outcome> HttpClient::sendOnce(RequestOptions options)
{
    // File bodies bypass Qt's network access entirely.
    if (std::holds_alternative<FileBody>(options.body))
        co_return co_await sendFile(std::move(options));
    QNetworkRequest request(options.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt's cookie jar is neither read nor written; cookies pass only as explicit headers.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : options.headers.fields())
        request.setRawHeader(name, value);

    QNetworkReply* reply = nullptr;
    if (const auto* json = std::get_if<nlohmann::ordered_json>(&options.body)) {
        if (!options.headers.contains("content-type"))
            request.setRawHeader("content-type", "application/json");
        QByteArray bytes = QByteArray::fromStdString(json->dump());
        // A POST gets the non-rewindable body with an explicit length, so Qt fails instead of
        // resending it. Other methods hand Qt the bytes, which Qt may resend.
        if (options.method == "POST") {
            request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true); // else Qt copies it
            auto* body = new UnrewindableBody(std::move(bytes), nullptr);
            reply = network_->sendCustomRequest(request, options.method, body);
            // Reparenting to the reply deletes the body along with the reply.
            body->setParent(reply);
        } else {
            reply = network_->sendCustomRequest(request, options.method, bytes);
        }
    } else {
        reply = network_->sendCustomRequest(request, options.method);
    }

    // Read as it arrives, within the request's limits.
    BoundedReply answer(reply, clock_, options.limits);
    co_await answer.waitForFinished();
    if (const std::optional<AnswerLimit> broken = answer.brokenLimit()) {
        // A broken size limit is reported as a connection error; a broken time limit as a timeout.
        const auto kind = *broken == AnswerLimit::size ? HttpError::Kind::connectionError : HttpError::Kind::timeout;
        co_return HttpError(kind, options, std::nullopt, answer.errorText());
    }
    // Codes below 200 are transport and proxy failures (refused, reset, closed early); the others
    // describe an answer's status, which is judged below.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // QNetworkReply error codes from 200 upward describe the answer's content or status, which
    // `judgedAnswer` judges, so only the lower codes fail here.
    const bool transportFailure = reply->error() != QNetworkReply::NoError && reply->error() < 200;
    // A missing status attribute means no answer head arrived.
    if (!status.isValid() || transportFailure) {
        co_return HttpError(HttpError::Kind::connectionError, options, std::nullopt, reply->errorString());
    }

    HttpHeaders headers;
    for (const auto& [name, value] : reply->rawHeaderPairs())
        headers.add(name, value);
    co_return judgedAnswer(options, status.toInt(), std::move(headers), answer.takeBody());
}

QCoro::Task<HttpClient::Outcome> HttpClient::sendFile(RequestOptions options)
{
    QPointer<HttpClient> self(this);
    // Parented to the client, so the exchange is destroyed with the client if the client goes
    // first.
    auto* exchange = new FileUploadExchange(clock_, this);
    exchange->start(options);
    // `start` can finish at once, for example when the file cannot be read. Awaiting the signal
    // then would wait for an emission that already happened.
    if (!exchange->isFinished())
        co_await qCoro(exchange, &FileUploadExchange::finished);
    // When the client is gone the exchange went with it, so it is not touched.
    if (!self)
        co_return clientGone(options);
    // The deletion is deferred, so the exchange stays readable until this coroutine returns to the
    // event loop.
    exchange->deleteLater();
    switch (exchange->failure()) {
    case FileUploadExchange::Failure::none:
        break;
    case FileUploadExchange::Failure::cannotReadFile:
        co_return HttpError(HttpError::Kind::unknown, options, std::nullopt,
                            QStringLiteral("Cannot read the file to send: ") + exchange->failureMessage());
    case FileUploadExchange::Failure::connectionError:
        co_return HttpError(HttpError::Kind::connectionError, options, std::nullopt, exchange->failureMessage());
    case FileUploadExchange::Failure::timeout:
        co_return HttpError(HttpError::Kind::timeout, options, std::nullopt, exchange->failureMessage());
    }
    // With no failure set, the exchange holds an answer.
    const FileUploadExchange::Answer& answer = *exchange->answer();
    co_return judgedAnswer(options, answer.statusCode, answer.headers, answer.body);
}
