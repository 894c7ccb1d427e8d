#pragma once

#include <QHashFunctions>
#include <QString>

// The signed-in user; `id` prefixes every per-user key of the local store.
struct User {
    QString id;
    QString emailAddress;
    QString firstName;
    QString lastName;

    QString name() const { return firstName + QLatin1Char(' ') + lastName; }

    bool operator==(const User&) const = default;
    QString toString() const;
};

size_t qHash(const User& user, size_t seed = 0);
