/*
 * Converts UserCredentials to and from a four-text record, with the expiry stored as a UTC date
 * text. The texts are kept at indexes 0 to 3: access token, refresh token, email and expiry.
 */
#include "features/main/data/local/models/user_credentials_db.h"

#include "features/main/data/local/models/db_date_time.h"
#include "features/main/data/local/models/db_payload.h"

UserCredentialsDb UserCredentialsDb::fromUserCredentials(const UserCredentials& credentials)
{
    return {credentials.accessToken, credentials.refreshToken, credentials.email,
            mapDateTime(credentials.accessTokenExpiration)};
}

UserCredentials UserCredentialsDb::map() const
{
    // Throws DbFormatError when the expiry text does not fit the pattern. readRecord only checks
    // that the field is a text, so such a record fails here rather than when it is read.
    return {accessToken, refreshToken, email, mapStringToDateTime(accessTokenExpiration)};
}

size_t qHash(const UserCredentialsDb& record, size_t seed)
{
    return qHashMulti(seed, record.accessToken, record.refreshToken, record.email, record.accessTokenExpiration);
}

UserCredentialsDb UserCredentialsDbAdapter::readRecord(BoxReader& reader) const
{
    const DbPayloadReader fields(reader, "UserCredentialsDb");
    return {fields.requiredText(0), fields.requiredText(1), fields.requiredText(2), fields.requiredText(3)};
}

void UserCredentialsDbAdapter::writeRecord(BoxWriter& writer, const UserCredentialsDb& record) const
{
    DbPayloadWriter(writer, 4)
        .field(0, BoxValue::text(record.accessToken))
        .field(1, BoxValue::text(record.refreshToken))
        .field(2, BoxValue::text(record.email))
        .field(3, BoxValue::text(record.accessTokenExpiration));
}
