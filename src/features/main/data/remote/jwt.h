#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// Reads an access token's expiry from its payload; the signature is not checked. Every failure
// throws JwtError (or JsonFormatError for a payload of the wrong shape).
namespace Jwt
{

class JwtError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "exp" (whole seconds since the epoch, in the years 1 to 9999 that the store can hold) of the
// payload, in local time.
QDateTime getTokenExpiration(const QString& token);
// The payload (second of exactly three "."-separated parts) as a JSON object.
nlohmann::ordered_json parseJwt(const QString& token);
// base64url without padding -> text; a length of 1 modulo 4 is "Illegal base64url string!".
QString decodeBase64(const QString& text);

} // namespace Jwt
