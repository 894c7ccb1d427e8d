/*
 * The retry goes through HttpClient::request, so every interceptor queue sees it as a new request,
 * and a failure is thrown out of this co_await.
 */
#include "features/common/data/remote/request_retrier.h"

#include "features/common/data/remote/http_client.h"

QCoro::Task<HttpResponse> RequestRetrier::requestRetry(RequestOptions options)
{
    co_return co_await client_.request(std::move(options));
}
