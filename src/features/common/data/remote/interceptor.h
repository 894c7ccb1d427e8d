#pragma once

#include "features/common/data/remote/http_exchange.h"

#include <QCoro/QCoroTask>

#include <variant>

// One link of the HttpClient's chain. The client queues the events of each kind per interceptor:
// a handler runs only after the previous event of its kind has been handled (FIFO), so handlers
// may be asynchronous and still see one event at a time.
class Interceptor
{
public:
    // Pass the (possibly changed) request on, answer it at once, or fail it.
    using RequestStep = std::variant<RequestOptions, HttpResponse, HttpError>;
    // Pass the answer on, or turn it into a failure.
    using ResponseStep = std::variant<HttpResponse, HttpError>;
    // Pass the failure on, or complete the request with an answer.
    using ErrorStep = std::variant<HttpError, HttpResponse>;

    virtual ~Interceptor() = default;

    virtual QCoro::Task<RequestStep> onRequest(RequestOptions options);
    virtual QCoro::Task<ResponseStep> onResponse(HttpResponse response);
    virtual QCoro::Task<ErrorStep> onError(HttpError error);
    // False lets the failure pass by without waiting in this interceptor's error queue and without
    // its handler (for a request that this interceptor itself re-issued and is waiting for).
    virtual bool takesError(const HttpError& error) const;
};
