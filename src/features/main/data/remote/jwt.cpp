/*
 * Reads a token's expiry without checking its signature: parseJwt splits the token, decodeBase64
 * turns the base64url payload into UTF-8 text, the text must parse as a JSON object, and
 * getTokenExpiration bounds its integer "exp" to the storable years. Every failure throws
 * JwtError.
 */
#include "features/main/data/remote/jwt.h"

#include "features/common/utils/json_read.h"

#include <QStringDecoder>
#include <QTimeZone>

namespace Jwt
{

namespace
{

// The expiry is stored as a date text with a four-digit year: only years 1 to 9999 can be
// stored and read back. A token outside them (an "exp" in milliseconds gives the year 56379) is
// a bad token.
constexpr qint64 minExpSeconds = -62'135'596'800; // 0001-01-01T00:00:00Z
constexpr qint64 maxExpSeconds = 253'402'300'799; // 9999-12-31T23:59:59Z

} // namespace

QDateTime getTokenExpiration(const QString& token)
{
    const nlohmann::ordered_json payload = parseJwt(token);
    const auto exp = payload.find("exp");
    if (exp == payload.end() || !(exp->is_number_integer()))
        throw JwtError("The token's \"exp\" is not an integer");
    // An unsigned "exp" beyond qint64's range would not read back as the same number, so it is
    // bounded before get<qint64>.
    if (exp->is_number_unsigned() && exp->get<quint64>() > quint64(maxExpSeconds))
        throw JwtError("The token's \"exp\" is out of range");
    const qint64 seconds = exp->get<qint64>();
    // An "exp" of 1700000000 passes; the same instant in milliseconds, 1700000000000, is above
    // maxExpSeconds and throws.
    if (seconds > maxExpSeconds || seconds < minExpSeconds)
        throw JwtError("The token's \"exp\" is out of range");
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toLocalTime();
}

nlohmann::ordered_json parseJwt(const QString& token)
{
    // An empty token or one without dots gives a single part and fails here.
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        throw JwtError("invalid token");
    const QString payload = decodeBase64(parts[1]);
    std::optional<nlohmann::ordered_json> document = JsonRead::parse(payload.toUtf8());
    if (!document)
        throw JwtError("The token's payload is not JSON");
    if (!document->is_object())
        throw JwtError("invalid payload");
    return std::move(*document);
}

QString decodeBase64(const QString& text)
{
    QString output = text;
    output.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    // The padding that base64url drops is restored from the length: "eyJ" (3) gets "=", "eyJh" (4)
    // stays as it is.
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
    // Stateless, so a multibyte sequence cut off at the end counts as an error for hasError.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = utf8.decode(*decoded);
    if (utf8.hasError())
        throw JwtError("The token's payload is not UTF-8");
    return result;
}

} // namespace Jwt
