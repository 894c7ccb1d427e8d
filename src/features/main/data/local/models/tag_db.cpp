/*
 * Gives TagDb its text form, a hash over its id and name, and a payload of exactly two required
 * texts: the id at index 0 and the name at index 1.
 */
#include "features/main/data/local/models/tag_db.h"

#include "features/common/utils/text_form.h"
#include "features/main/data/local/models/db_payload.h"

QString TagDb::toString() const
{
    return TextForm::Builder(QStringLiteral("TagDb")).field("id", id).field("name", name).str();
}

size_t qHash(const TagDb& record, size_t seed)
{
    return qHashMulti(seed, record.id, record.name);
}

TagDb TagDbAdapter::readRecord(BoxReader& reader) const
{
    const DbPayloadReader fields(reader, "TagDb");
    return {fields.requiredText(0), fields.requiredText(1)};
}

void TagDbAdapter::writeRecord(BoxWriter& writer, const TagDb& record) const
{
    DbPayloadWriter(writer, 2).field(0, BoxValue::text(record.id)).field(1, BoxValue::text(record.name));
}
