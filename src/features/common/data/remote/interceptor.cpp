/*
 * Each default handler passes its event on unchanged, and takesError accepts every failure, so a
 * subclass overrides only the hooks it needs.
 */
#include "features/common/data/remote/interceptor.h"

QCoro::Task<Interceptor::RequestStep> Interceptor::onRequest(RequestOptions options)
{
    co_return options;
}

QCoro::Task<Interceptor::ResponseStep> Interceptor::onResponse(HttpResponse response)
{
    co_return std::move(response);
}

QCoro::Task<Interceptor::ErrorStep> Interceptor::onError(HttpError error)
{
    co_return std::move(error);
}

bool Interceptor::takesError(const HttpError&) const
{
    return true;
}
