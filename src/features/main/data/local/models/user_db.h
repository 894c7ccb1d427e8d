/*
 * Declares UserDb, four texts copied field by field to and from User, together with its hash and
 * its adapter under type id 4.
 */
#pragma once

#include "features/main/data/local/box/box_adapter.h"
#include "features/main/models/user.h"

// Stored form of User (box "other", key "user_key").
struct UserDb {
    QString id;
    QString emailAddress;
    QString firstName;
    QString lastName;

    static UserDb fromUser(const User& user) { return {user.id, user.emailAddress, user.firstName, user.lastName}; }
    User map() const { return {id, emailAddress, firstName, lastName}; }

    bool operator==(const UserDb&) const = default;
    QString toString() const;
};

size_t qHash(const UserDb& record, size_t seed = 0);

class UserDbAdapter final : public BoxAdapter<UserDb>
{
public:
    // Type id 4 differs from the ids 1, 2, 3, 6, 7 and 8 given to the other adapters.
    static constexpr int id = 4;
    UserDbAdapter() : BoxAdapter(id) {}
    UserDb readRecord(BoxReader& reader) const override;
    void writeRecord(BoxWriter& writer, const UserDb& record) const override;
};
