/*
 * Gives the user record a text form of its four fields and a hash over the same four that its
 * defaulted equality compares.
 */
#include "features/main/models/user.h"

#include "features/common/utils/text_form.h"
#include "features/main/models/record_hash.h"

QString User::toString() const
{
    return TextForm::Builder(QStringLiteral("User"))
        .field("id", id)
        .field("emailAddress", emailAddress)
        .field("firstName", firstName)
        .field("lastName", lastName)
        .str();
}

size_t qHash(const User& user, size_t seed)
{
    return qHashMulti(seed, RecordHash::kind("User"), user.id, user.emailAddress, user.firstName, user.lastName);
}
