/*
 * Decodes a record payload into its index/value pairs at construction and answers field lookups by
 * index. Each BoxFormatError message is built from the record kind, the index and the problem.
 */
#include "features/main/data/local/models/db_payload.h"

#include "features/main/data/local/box/box_error.h"

DbPayloadReader::DbPayloadReader(BoxReader& reader, const char* kind) : kind_(kind)
{
    // Every pair is read here, so the BoxReader has moved past the whole payload once the
    // constructor returns. The count is one byte, so a payload holds at most 255 pairs.
    const quint8 count = reader.readByte();
    for (int i = 0; i < count; ++i) {
        const quint8 index = reader.readByte();
        BoxValue value = reader.readValue();
        fields_.append({index, std::move(value)});
    }
}

const BoxValue* DbPayloadReader::find(quint8 index) const
{
    // The last pair of an index wins.
    for (auto it = fields_.crbegin(); it != fields_.crend(); ++it)
        if (it->first == index)
            return &it->second;
    return nullptr;
}

void DbPayloadReader::refuse(quint8 index, const char* problem) const
{
    // Builds a message such as "AthleteDb field 4 is missing". kind_ is only a pointer, so the
    // text passed in must outlive the reader.
    throw BoxFormatError(std::string(kind_) + " field " + std::to_string(index) + " " + problem);
}

const BoxValue& DbPayloadReader::required(quint8 index) const
{
    const BoxValue* value = find(index);
    if (!value)
        refuse(index, "is missing");
    return *value;
}

QString DbPayloadReader::requiredText(quint8 index) const
{
    const BoxValue& value = required(index);
    if (value.kind() != BoxValue::Kind::text)
        refuse(index, "is not a text");
    return *value.toText();
}

std::optional<QString> DbPayloadReader::optionalText(quint8 index) const
{
    const BoxValue* value = find(index);
    // Here a stored null counts as absent, whereas required() returns a null value and leaves the
    // kind check to its caller.
    if (!value || value->isNull())
        return std::nullopt;
    if (value->kind() != BoxValue::Kind::text)
        refuse(index, "is not a text");
    return value->toText();
}

QString DbPayloadReader::textOrEmpty(quint8 index) const
{
    return optionalText(index).value_or(QString());
}
