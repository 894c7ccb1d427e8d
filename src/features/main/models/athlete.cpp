/*
 * Gives Athlete a text form listing all five fields and a hash seeded with the "Athlete" kind tag.
 */
#include "features/main/models/athlete.h"

#include "features/common/utils/text_form.h"
#include "features/main/models/record_hash.h"

QString Athlete::toString() const
{
    return TextForm::Builder(QStringLiteral("Athlete"))
        .field("id", id)
        .field("emailAddress", emailAddress)
        .field("firstName", firstName)
        .field("lastName", lastName)
        .field("tags", tags)
        .str();
}

size_t qHash(const Athlete& athlete, size_t seed)
{
    // Tags are hashed as an ordered range, matching the order-sensitive equality of the QList
    // member.
    return qHashMulti(seed, RecordHash::kind("Athlete"), athlete.id, athlete.emailAddress, athlete.firstName,
                      athlete.lastName, qHashRange(athlete.tags.begin(), athlete.tags.end()));
}
