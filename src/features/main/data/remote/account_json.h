#pragma once

#include "features/main/models/athlete.h"
#include "features/main/models/user.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The cloud's account answer: {"accountId", "username" (optional), "firstName", "lastName"}.
struct AccountJson {
    QString accountId;
    std::optional<QString> username;
    QString firstName;
    QString lastName;

    // Throws JsonFormatError naming the first missing or mistyped key.
    static AccountJson fromJson(const nlohmann::ordered_json& json);
    // A missing user name becomes the empty text.
    User mapUser() const;
    Athlete mapAthlete() const; // without tags

    bool operator==(const AccountJson&) const = default;
    QString toString() const;
};
