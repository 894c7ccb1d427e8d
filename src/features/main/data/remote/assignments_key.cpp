#include "features/main/data/remote/assignments_key.h"

#include "start/build_settings.h"

namespace
{

constexpr qsizetype keyTextLength = 32;

} // namespace

namespace AssignmentsKey
{

QString keyText(const QString& emailAddress, const QString& userId)
{
    const QString text = emailAddress + BuildSettings::assignmentsKeySeparator() + userId;
    if (text.size() > keyTextLength)
        return text.first(keyTextLength);
    return text.leftJustified(keyTextLength, BuildSettings::assignmentsKeyPad());
}

QByteArray fernetKey(const QString& emailAddress, const QString& userId)
{
    // 32 base64 characters stand for the first 24 bytes of the text, which all lie before the
    // cut: the text has 32 code units, each at least one UTF-8 byte.
    return keyText(emailAddress, userId).toUtf8().toBase64(QByteArray::Base64UrlEncoding).first(32);
}

} // namespace AssignmentsKey
