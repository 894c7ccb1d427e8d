#pragma once

#include "features/common/data/remote/interceptor.h"
#include "services/generic/logger.h"

// Writes every request and answer (level fine) and every failure (level warning) to the logger
// "Network", secrets masked and recording bytes left out; passes each event on unchanged.
class LoggingInterceptor final : public Interceptor
{
public:
    LoggingInterceptor();

    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;
    QCoro::Task<ResponseStep> onResponse(HttpResponse response) override;
    QCoro::Task<ErrorStep> onError(HttpError error) override;

    static QString requestText(const RequestOptions& options);
    static QString responseText(const HttpResponse& response);
    static QString errorText(const HttpError& error);

private:
    Logger log_;
};
