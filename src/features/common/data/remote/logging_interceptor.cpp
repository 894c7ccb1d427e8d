/*
 * Formats requests, answers and failures as multi-line log text and writes it from the interceptor
 * hooks. Each text opens with a line holding the method, the masked address and, for answers and
 * failures, the status. HEADERS and DATA lines follow, with headers and bodies passed through
 * SecretMask before being dumped as compact JSON. Request and answer texts are built only when
 * level fine is enabled, and failures are always logged at warning.
 */
#include "features/common/data/remote/logging_interceptor.h"

#include "features/common/data/remote/error_details.h"
#include "features/common/data/remote/secret_mask.h"

#include <QStringList>

namespace
{

QString toText(const nlohmann::ordered_json& document)
{
    return QString::fromStdString(document.dump());
}

nlohmann::ordered_json headerObject(const HttpHeaders& headers)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    const HttpHeaders shown = SecretMask::masked(headers);
    // Writing by key means a repeated name keeps only its last value. Names keep their case.
    for (const auto& [name, value] : shown.fields())
        object[name.toStdString()] = value.toStdString();
    return object;
}

nlohmann::ordered_json headerLists(const HttpHeaders& headers)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    const HttpHeaders shown = SecretMask::masked(headers);
    // Names are lower-cased and values collected in lists, so repeated answer headers all show:
    // two Set-Cookie fields give {"set-cookie":["*****","*****"]}.
    for (const auto& [name, value] : shown.fields())
        object[name.toLower().toStdString()].push_back(value.toStdString());
    return object;
}

QString method(const RequestOptions& options)
{
    return QString::fromLatin1(options.method);
}

} // namespace

LoggingInterceptor::LoggingInterceptor() : log_(QStringLiteral("Network")) {}

QString LoggingInterceptor::requestText(const RequestOptions& options)
{
    QStringList lines{QStringLiteral("REQUEST: ") + method(options) + QLatin1Char(' ') + options.address(),
                      QStringLiteral("HEADERS: ") + toText(headerObject(options.headers))};
    // Only JSON bodies are ever logged: the bytes of a recording never are.
    const auto* json = std::get_if<nlohmann::ordered_json>(&options.body);
    // The whole value is compared, ignoring case, so a content type that carries parameters does
    // not count as an octet stream here.
    const bool isOctetStream =
        options.headers.value("content-type").compare("application/octet-stream", Qt::CaseInsensitive) == 0;
    // No DATA line for a missing or file body, JSON null, an empty string, or an octet-stream
    // content type.
    if (json && !json->is_null() && *json != nlohmann::ordered_json("") && !isOctetStream)
        lines << QStringLiteral("DATA: ") + toText(SecretMask::masked(*json));
    return lines.join(QLatin1Char('\n'));
}

QString LoggingInterceptor::responseText(const HttpResponse& response)
{
    QStringList lines{QStringLiteral("RESPONSE: ") + method(response.request) + QLatin1Char(' ') +
                      response.request.address() + QLatin1Char(' ') + QString::number(response.statusCode)};
    if (response.hasBody())
        lines << QStringLiteral("DATA: ") + toText(SecretMask::masked(response.body));
    return lines.join(QLatin1Char('\n'));
}

QString LoggingInterceptor::errorText(const HttpError& error)
{
    const auto& response = error.response();
    QStringList lines{QStringLiteral("ERROR: ") + method(error.request()) + QLatin1Char(' ') +
                      error.request().address() + QLatin1Char(' ') +
                      (response ? QString::number(response->statusCode) : QString())};
    if (response) {
        lines << QStringLiteral("HEADERS: ") + toText(headerLists(response->headers));
        if (response->hasBody())
            lines << QStringLiteral("DATA: ") + ErrorDetails::textForm(SecretMask::masked(response->body));
    }
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<Interceptor::RequestStep> LoggingInterceptor::onRequest(RequestOptions options)
{
    // Checking the level first skips building and masking the text when fine is off.
    if (log_.isLoggable(LogLevel::fine))
        log_.fine(requestText(options));
    co_return options;
}

QCoro::Task<Interceptor::ResponseStep> LoggingInterceptor::onResponse(HttpResponse response)
{
    if (log_.isLoggable(LogLevel::fine))
        log_.fine(responseText(response));
    co_return std::move(response);
}

QCoro::Task<Interceptor::ErrorStep> LoggingInterceptor::onError(HttpError error)
{
    // Failures are logged at every level setting.
    log_.warning(errorText(error));
    co_return std::move(error);
}
