/*
 * Masks secrets in three shapes: JSON documents by key, header lists by name, and free text or
 * addresses by regular expression. masked(document) walks the document recursively. It replaces
 * the values of secret keys whole and passes every other string through maskedText, so a signed
 * address or an embedded "password": "..." inside a string value is caught too.
 */
#include "features/common/data/remote/secret_mask.h"

#include <QRegularExpression>

#include <array>

namespace SecretMask
{

bool isSecretField(const std::string& key)
{
    // Keys must equal one of these, ignoring case: "Password" matches, "userPassword" does not.
    static const std::array<QString, 3> secrets{QStringLiteral("password"), QStringLiteral("accessToken"),
                                                QStringLiteral("refreshToken")};
    const QString name = QString::fromStdString(key);
    for (const QString& secret : secrets) {
        if (name.compare(secret, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isSecretHeader(const QByteArray& name)
{
    for (const char* secret : {"authorization", "cookie", "set-cookie"}) {
        if (name.compare(secret, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

nlohmann::ordered_json masked(const nlohmann::ordered_json& document)
{
    if (document.is_object()) {
        nlohmann::ordered_json result = nlohmann::ordered_json::object();
        for (const auto& [key, value] : document.items())
            result[key] = isSecretField(key) ? nlohmann::ordered_json(mask.toStdString()) : masked(value);
        return result;
    }
    if (document.is_array()) {
        nlohmann::ordered_json result = nlohmann::ordered_json::array();
        for (const auto& value : document)
            result.push_back(masked(value));
        return result;
    }
    if (document.is_string())
        return maskedText(QString::fromStdString(document.get<std::string>())).toStdString();
    return document;
}

HttpHeaders masked(const HttpHeaders& headers)
{
    HttpHeaders result;
    for (const auto& [name, value] : headers.fields())
        result.add(name, isSecretHeader(name) ? mask.toUtf8() : value);
    return result;
}

QString maskedText(const QString& text)
{
    // "password": "x", 'refreshToken':"y", accessToken: z  (quoted or bare values up to a separator)
    static const QRegularExpression field(
        QStringLiteral(
            R"((["']?(?:password|accessToken|refreshToken)["']?\s*[:=]\s*)("(?:[^"\\]|\\.)*"|'[^']*'|[^,}\]\s&]+))"),
        QRegularExpression::CaseInsensitiveOption);
    // ?sig=x, &X-Amz-Signature=y, &x-goog-credential=z, &token=t (up to the next item)
    static const QRegularExpression queryItem(
        QStringLiteral(R"(([?&](?:sig|signature|token|access_token|refresh_token|[\w.-]*-signature|[\w.-]*-credential|)"
                       R"([\w.-]*-security-token)=)[^&#\s"'<>]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    // Group 1 keeps the key and separator, and the value, with its quotes, is replaced. For
    // example, "password": "x" becomes "password": *****.
    result.replace(field, QStringLiteral("\\1") + mask);
    // The value ends at &, #, whitespace, a quote or an angle bracket: "?sig=abc&a=1" becomes
    // "?sig=*****&a=1".
    result.replace(queryItem, QStringLiteral("\\1") + mask);
    return result;
}

} // namespace SecretMask
