/*
 * Gives the credentials a fixed text form that reveals nothing, while the hash still covers all
 * four fields that equality compares.
 */
#include "features/main/models/user_credentials.h"

#include "features/main/models/record_hash.h"

QString UserCredentials::toString() const
{
    return QStringLiteral("UserCredentials(confidential)");
}

size_t qHash(const UserCredentials& credentials, size_t seed)
{
    return qHashMulti(seed, RecordHash::kind("UserCredentials"), credentials.accessToken, credentials.refreshToken,
                      credentials.email, credentials.accessTokenExpiration);
}
