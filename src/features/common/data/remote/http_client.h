#pragma once

#include "features/common/data/remote/http_exchange.h"
#include "features/common/data/remote/interceptor.h"
#include "features/common/data/remote/serial_queue.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

class Clock;
class QNetworkAccessManager;

// HTTP over QNetworkAccessManager with a chain of queued interceptors. A request passes the
// request handlers in the order the interceptors were added, is sent, and its answer (status
// 200-299) or failure passes the answer or error handlers in the same order. `request` returns
// the answer or throws HttpError. Follows at most 5 redirects (credential headers only to the
// first request's origin, never from https to http), keeps no cookies, never sends a POST twice
// on its own, and reads each answer as it arrives within the request's AnswerLimits: one that
// breaks them fails as a timeout (time) or a connection error (size). UI thread; owned by its
// service.
class HttpClient final : public QObject
{
    Q_OBJECT
public:
    explicit HttpClient(Clock& clock, QObject* parent = nullptr);
    ~HttpClient() override;

    Interceptor& addInterceptor(std::unique_ptr<Interceptor> interceptor);

    QCoro::Task<HttpResponse> request(RequestOptions options);

private:
    struct Link {
        std::unique_ptr<Interceptor> interceptor;
        SerialQueue requests;
        SerialQueue responses;
        SerialQueue errors;
    };
    using Outcome = std::variant<HttpResponse, HttpError>;

    // Follows redirects; `sendOnce` makes one exchange.
    QCoro::Task<Outcome> send(RequestOptions options);
    QCoro::Task<Outcome> sendOnce(RequestOptions options);
    // A file body goes out through a FileUploadExchange of its own, not through Qt's network access.
    QCoro::Task<Outcome> sendFile(RequestOptions options);
    Clock& clock_;
    QNetworkAccessManager* network_;
    std::vector<std::unique_ptr<Link>> links_;
};
