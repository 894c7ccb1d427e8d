/*
 * Builds the DETAILS text of a failed request. It starts with the request line and the body,
 * either as masked JSON rendered by textForm or as a file summary. The status and the masked
 * answer body follow when a response came, then the cause's stack and the error's own stack, with
 * blank lines between sections.
 */
#include "features/common/data/remote/error_details.h"

#include "features/common/data/remote/http_exchange.h"
#include "features/common/data/remote/secret_mask.h"
#include "features/common/utils/text_form.h"

#include <QStringList>

namespace ErrorDetails
{

// Recurses through the value: {"a": [1, "x"]} becomes "{a: [1, x]}", and object fields keep their
// stored order.
QString textForm(const nlohmann::ordered_json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        return QStringLiteral("null");
    case nlohmann::json::value_t::object: {
        QStringList fields;
        for (const auto& [key, field] : value.items())
            fields << QString::fromStdString(key) + QStringLiteral(": ") + textForm(field);
        return QLatin1Char('{') + fields.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case nlohmann::json::value_t::array: {
        QStringList items;
        for (const auto& item : value)
            items << textForm(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case nlohmann::json::value_t::string:
        // Strings go in unquoted, so the string "1" and the number 1 read alike.
        return QString::fromStdString(value.get<std::string>());
    case nlohmann::json::value_t::boolean:
        return TextForm::of(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case nlohmann::json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case nlohmann::json::value_t::number_float:
        return TextForm::of(value.get<double>());
    case nlohmann::json::value_t::binary:
        return QStringLiteral("[binary]");
    }
    return {};
}

QString requestBodyText(const RequestOptions& request)
{
    // Masked by SecretMask before it is rendered.
    if (const auto* json = std::get_if<nlohmann::ordered_json>(&request.body))
        return textForm(SecretMask::masked(*json));
    if (const auto* file = std::get_if<FileBody>(&request.body))
        return QStringLiteral("[file %1, %2 bytes]").arg(file->path).arg(file->length);
    // A body that is neither JSON nor a file reads as null.
    return QStringLiteral("null");
}

} // namespace ErrorDetails

QString mapErrorDetails(const HttpError& error)
{
    const RequestOptions& request = error.request();
    QString text = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.address() + QLatin1Char('\n') +
                   ErrorDetails::requestBodyText(request);
    text += QLatin1Char('\n');
    // Without a response the status line stays empty. With no cause stack either, "GET addr\nnull"
    // becomes "GET addr\nnull\n\n\n<stack>".
    if (error.response())
        text += QString::number(error.response()->statusCode);
    if (error.response() && error.response()->hasBody())
        text += QStringLiteral("\n\n") + ErrorDetails::textForm(SecretMask::masked(error.response()->body));
    // The cause's stack comes before the error's own, and only when one is kept.
    if (error.causeStackTrace())
        text += QStringLiteral("\n\n") + *error.causeStackTrace();
    text += QStringLiteral("\n\n") + error.stackTrace();
    return text;
}

QString mapGeneralErrorDetails(const QString& error, const QString& stackTrace)
{
    return error + QStringLiteral("\n\n") + stackTrace;
}
