#pragma once

#include "features/main/models/user_credentials.h"

#include <optional>

// Where the REST client and its interceptors read and renew the signed-in account's tokens
// (the local store in the app, a plain value in tests). UI thread.
class CredentialsStore
{
public:
    virtual ~CredentialsStore() = default;
    virtual std::optional<UserCredentials> getUserCredentials() const = 0;
    virtual void saveUserCredentials(const UserCredentials& credentials) = 0;
};
