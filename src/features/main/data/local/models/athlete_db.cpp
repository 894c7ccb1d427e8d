/*
 * Converts between Athlete and its stored record, and encodes that record as a five-field payload:
 * four texts, then a list of TagDb record values. fromAthlete and map copy each field and convert
 * each tag in turn, so a round trip keeps the tags and their order. writeRecord and readRecord use
 * the same field indexes, 0 to 4.
 */
#include "features/main/data/local/models/athlete_db.h"

#include "features/common/utils/text_form.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/models/db_payload.h"

AthleteDb AthleteDb::fromAthlete(const Athlete& athlete)
{
    AthleteDb record{athlete.id, athlete.emailAddress, athlete.firstName, athlete.lastName, {}};
    for (const Tag& tag : athlete.tags)
        record.tags.append(TagDb::fromTag(tag));
    return record;
}

Athlete AthleteDb::map() const
{
    Athlete athlete{id, emailAddress, firstName, lastName, {}};
    for (const TagDb& tag : tags)
        athlete.tags.append(tag.map());
    return athlete;
}

QString AthleteDb::toString() const
{
    return TextForm::Builder(QStringLiteral("AthleteDb"))
        .field("id", id)
        .field("emailAddress", emailAddress)
        .field("firstName", firstName)
        .field("lastName", lastName)
        .field("tags", tags)
        .str();
}

size_t qHash(const AthleteDb& record, size_t seed)
{
    // The tags are hashed as one ordered range, so two records that differ only in tag order hash
    // differently, just as the defaulted operator== treats them as unequal.
    return qHashMulti(seed, record.id, record.emailAddress, record.firstName, record.lastName,
                      qHashRange(record.tags.begin(), record.tags.end()));
}

AthleteDb AthleteDbAdapter::readRecord(BoxReader& reader) const
{
    const DbPayloadReader fields(reader, "AthleteDb");
    AthleteDb record{
        fields.requiredText(0), fields.requiredText(1), fields.requiredText(2), fields.requiredText(3), {}};
    const BoxValue& tags = fields.required(4);
    // An empty list is accepted and gives an athlete without tags; any other kind, a stored null
    // included, is refused.
    if (tags.kind() != BoxValue::Kind::list)
        throw BoxFormatError("AthleteDb field 4 is not a list");
    for (const BoxValue& tag : *tags.items()) {
        // recordAs gives null for a value that is not a TagDb record, and that fails the whole
        // read rather than dropping the one tag.
        const TagDb* value = tag.recordAs<TagDb>();
        if (!value)
            throw BoxFormatError("AthleteDb field 4 holds something other than a TagDb");
        record.tags.append(*value);
    }
    return record;
}

void AthleteDbAdapter::writeRecord(BoxWriter& writer, const AthleteDb& record) const
{
    QList<BoxValue> tags;
    tags.reserve(record.tags.size());
    for (const TagDb& tag : record.tags)
        tags.append(BoxValue::record(tag));
    // The count 5 must equal the number of field calls below, because the reader takes exactly
    // that many index/value pairs.
    DbPayloadWriter(writer, 5)
        .field(0, BoxValue::text(record.id))
        .field(1, BoxValue::text(record.emailAddress))
        .field(2, BoxValue::text(record.firstName))
        .field(3, BoxValue::text(record.lastName))
        .field(4, BoxValue::list(std::move(tags)));
}
