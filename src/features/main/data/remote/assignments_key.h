#pragma once

#include <QByteArray>
#include <QString>

// The key of a user's cloud assignments document, built at run time from the user's e-mail
// address and id; no key is ever stored.
namespace AssignmentsKey
{

// E-mail address, separator, user id; cut to its first 32 UTF-16 code units or padded on the
// right with the pad character to 32 ("a@b.c" + "|" + "u1" + 24 pad characters).
QString keyText(const QString& emailAddress, const QString& userId);
// The first 32 characters of the padded base64url form of the key text's UTF-8 bytes, as
// 32 ASCII bytes: the Fernet key.
QByteArray fernetKey(const QString& emailAddress, const QString& userId);

} // namespace AssignmentsKey
