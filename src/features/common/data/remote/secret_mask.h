#pragma once

#include "features/common/data/remote/http_headers.h"

#include <QString>

#include <nlohmann/json.hpp>

// Keeps secrets out of log lines and DETAILS texts: the values of the fields "password",
// "accessToken" and "refreshToken" (at any depth, any letter case), of the headers
// "Authorization", "Cookie" and "Set-Cookie", and of the signature and credential query items of
// an address (a signed storage address's "sig", "X-Amz-Signature", "X-Goog-Credential", "token"
// and the like) are replaced by a fixed mask.
namespace SecretMask
{

inline const QString mask = QStringLiteral("*****");

bool isSecretField(const std::string& key);
bool isSecretHeader(const QByteArray& name);
// The document with every secret field's value replaced by the mask.
nlohmann::ordered_json masked(const nlohmann::ordered_json& document);
HttpHeaders masked(const HttpHeaders& headers);
// A body that arrived as plain text, or an address: secret fields written as JSON
// ("password": "...") and secret query values ("?sig=...") are masked.
QString maskedText(const QString& text);

} // namespace SecretMask
