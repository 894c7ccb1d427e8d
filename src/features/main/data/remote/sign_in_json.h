#pragma once

#include "features/main/data/remote/account_json.h"
#include "features/main/models/user_credentials.h"

#include <QList>

// What a sign-in or a token renewal yields for the app.
struct SignedInAccount {
    UserCredentials userCredentials;
    User user;
    QList<Athlete> athletes;
};

// The authenticate and reauthenticate answer:
// {"accessToken", "refreshToken", "account": AccountJson, "athletes": [AccountJson]}.
struct SignInJson {
    QString accessToken;
    QString refreshToken;
    AccountJson account;
    QList<AccountJson> athletes;

    static SignInJson fromJson(const nlohmann::ordered_json& json);
    // Credentials (e-mail: the account's user name, else `email`; expiry read from the access
    // token), the user, and the athletes without tags in the answer's order. Throws on a token
    // whose expiry cannot be read.
    SignedInAccount map(const QString& email) const;

    bool operator==(const SignInJson&) const = default;
    // Never shows the tokens.
    QString toString() const;
};
