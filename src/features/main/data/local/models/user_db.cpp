/*
 * Gives UserDb its text form, a hash over the four texts its equality compares, and a payload of
 * four required texts: id, email address, first name and last name at indexes 0 to 3.
 */
#include "features/main/data/local/models/user_db.h"

#include "features/common/utils/text_form.h"
#include "features/main/data/local/models/db_payload.h"

QString UserDb::toString() const
{
    return TextForm::Builder(QStringLiteral("UserDb"))
        .field("id", id)
        .field("emailAddress", emailAddress)
        .field("firstName", firstName)
        .field("lastName", lastName)
        .str();
}

size_t qHash(const UserDb& record, size_t seed)
{
    return qHashMulti(seed, record.id, record.emailAddress, record.firstName, record.lastName);
}

UserDb UserDbAdapter::readRecord(BoxReader& reader) const
{
    const DbPayloadReader fields(reader, "UserDb");
    return {fields.requiredText(0), fields.requiredText(1), fields.requiredText(2), fields.requiredText(3)};
}

void UserDbAdapter::writeRecord(BoxWriter& writer, const UserDb& record) const
{
    // The count 4 must match the four field calls, because the reader takes exactly that many
    // pairs.
    DbPayloadWriter(writer, 4)
        .field(0, BoxValue::text(record.id))
        .field(1, BoxValue::text(record.emailAddress))
        .field(2, BoxValue::text(record.firstName))
        .field(3, BoxValue::text(record.lastName));
}
