#include "features/common/data/remote/http_exchange.h"

#include "features/common/data/remote/secret_mask.h"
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
    what_ = toString().toStdString();
}

QString HttpError::toString() const
{
    return QStringLiteral("HttpError [%1]: %2").arg(kindName(kind_), message_);
}
