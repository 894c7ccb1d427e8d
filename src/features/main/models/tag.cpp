/*
 * Gives a tag its text form and a hash over the same two fields, id and name, that its equality
 * compares.
 */
#include "features/main/models/tag.h"

#include "features/common/utils/text_form.h"
#include "features/main/models/record_hash.h"

QString Tag::toString() const
{
    return TextForm::Builder(QStringLiteral("Tag")).field("id", id).field("name", name).str();
}

size_t qHash(const Tag& tag, size_t seed)
{
    return qHashMulti(seed, RecordHash::kind("Tag"), tag.id, tag.name);
}
