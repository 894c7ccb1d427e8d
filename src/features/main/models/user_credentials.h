#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

// The tokens of the signed-in account. Its text form never shows a token or any other field.
struct UserCredentials {
    QString accessToken;
    QString refreshToken;
    QString email;
    QDateTime accessTokenExpiration;

    bool operator==(const UserCredentials&) const = default;
    QString toString() const;
};

size_t qHash(const UserCredentials& credentials, size_t seed = 0);
