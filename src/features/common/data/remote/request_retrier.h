#pragma once

#include "features/common/data/remote/http_exchange.h"

#include <QCoro/QCoroTask>

class HttpClient;

// Sends a request once more, as it was (same method, address, body and headers, with whatever
// the caller changed), through its client and so through the request interceptors again.
// No delay and no further attempt; a failure is thrown as HttpError.
class RequestRetrier final
{
public:
    explicit RequestRetrier(HttpClient& client) : client_(client) {}

    QCoro::Task<HttpResponse> requestRetry(RequestOptions options);

private:
    HttpClient& client_;
};
