/*
 * Declares UserCredentialsDb with its conversions, a hash over all four texts, and its adapter
 * under type id 1.
 */
#pragma once

#include "features/main/data/local/box/box_adapter.h"
#include "features/main/models/user_credentials.h"

// Stored form of UserCredentials (box "user_credentials"); the expiry as a date text.
struct UserCredentialsDb {
    QString accessToken;
    QString refreshToken;
    QString email;
    // A date text, so the expiry keeps only whole seconds.
    QString accessTokenExpiration;

    static UserCredentialsDb fromUserCredentials(const UserCredentials& credentials);
    UserCredentials map() const;

    bool operator==(const UserCredentialsDb&) const = default;
    // Returns a fixed text in which none of the four fields appears, tokens included.
    QString toString() const { return QStringLiteral("UserCredentialsDb(confidential)"); }
};

size_t qHash(const UserCredentialsDb& record, size_t seed = 0);

class UserCredentialsDbAdapter final : public BoxAdapter<UserCredentialsDb>
{
public:
    static constexpr int id = 1;
    UserCredentialsDbAdapter() : BoxAdapter(id) {}
    UserCredentialsDb readRecord(BoxReader& reader) const override;
    void writeRecord(BoxWriter& writer, const UserCredentialsDb& record) const override;
};
