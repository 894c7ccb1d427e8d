#include "features/main/data/local/models/db_payload.h"

#include "features/main/data/local/box/box_error.h"

DbPayloadReader::DbPayloadReader(BoxReader& reader, const char* kind) : kind_(kind)
{
    const quint8 count = reader.readByte();
    for (int i = 0; i < count; ++i) {
        const quint8 index = reader.readByte();
        fields_.insert_or_assign(index, reader.readValue());
    }
}

void DbPayloadReader::refuse(quint8 index, const char* problem) const
{
    throw BoxFormatError(std::string(kind_) + " field " + std::to_string(index) + " " + problem);
}

const BoxValue& DbPayloadReader::required(quint8 index) const
{
    const auto it = fields_.find(index);
    if (it == fields_.end())
        refuse(index, "is missing");
    return it->second;
}

QString DbPayloadReader::requiredText(quint8 index) const
{
    const std::optional<QString> text = required(index).toText();
    if (!text || required(index).kind() != BoxValue::Kind::text)
        refuse(index, "is not a text");
    return *text;
}

std::optional<QString> DbPayloadReader::optionalText(quint8 index) const
{
    const auto it = fields_.find(index);
    if (it == fields_.end() || it->second.isNull())
        return std::nullopt;
    if (it->second.kind() != BoxValue::Kind::text)
        refuse(index, "is not a text");
    return it->second.toText();
}

QString DbPayloadReader::textOrEmpty(quint8 index) const
{
    return optionalText(index).value_or(QString());
}
