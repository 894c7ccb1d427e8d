#include "features/main/data/remote/jwt.h"

#include <QStringDecoder>

namespace Jwt
{

namespace
{

// The range of dates the app can represent: +-100,000,000 days around the epoch.
constexpr qint64 maxAbsSeconds = 8'640'000'000'000LL;

} // namespace

QDateTime getTokenExpiration(const QString& token)
{
    const nlohmann::ordered_json payload = parseJwt(token);
    const auto exp = payload.find("exp");
    if (exp == payload.end() || !(exp->is_number_integer()))
        throw JwtError("The token's \"exp\" is not an integer");
    if (exp->is_number_unsigned() && exp->get<quint64>() > quint64(maxAbsSeconds))
        throw JwtError("The token's \"exp\" is out of range");
    const qint64 seconds = exp->get<qint64>();
    if (seconds > maxAbsSeconds || seconds < -maxAbsSeconds)
        throw JwtError("The token's \"exp\" is out of range");
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC).toLocalTime();
}

nlohmann::ordered_json parseJwt(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        throw JwtError("invalid token");
    const QString payload = decodeBase64(parts[1]);
    auto document = nlohmann::ordered_json::parse(payload.toStdString(), nullptr, false);
    if (document.is_discarded())
        throw JwtError("The token's payload is not JSON");
    if (!document.is_object())
        throw JwtError("invalid payload");
    return document;
}

QString decodeBase64(const QString& text)
{
    QString output = text;
    output.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    switch (output.size() % 4) {
    case 0:
        break;
    case 2:
        output += QStringLiteral("==");
        break;
    case 3:
        output += QLatin1Char('=');
        break;
    default:
        throw JwtError("Illegal base64url string!");
    }
    const auto decoded = QByteArray::fromBase64Encoding(output.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw JwtError("The token's payload is not Base64");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = utf8.decode(*decoded);
    if (utf8.hasError())
        throw JwtError("The token's payload is not UTF-8");
    return result;
}

} // namespace Jwt
