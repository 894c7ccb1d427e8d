#pragma once

#include "features/main/data/local/box/box_reader.h"
#include "features/main/data/local/box/box_writer.h"

#include <QVarLengthArray>

#include <optional>

// The payload of a stored record: a count byte, then that many (field index, value) pairs.
// Reading collects the pairs by index (a repeated index keeps its last value); indexes the kind
// does not use are decoded and then ignored.
//   02 | 00 04 01000000 61 | 01 04 01000000 62   -> {0: "a", 1: "b"}
class DbPayloadReader final
{
public:
    DbPayloadReader(BoxReader& reader, const char* kind);

    // Throws BoxFormatError when the field is missing or not a text.
    QString requiredText(quint8 index) const;
    // Missing or the absent value read as "".
    QString textOrEmpty(quint8 index) const;
    // Missing or the absent value read as std::nullopt.
    std::optional<QString> optionalText(quint8 index) const;
    // Throws BoxFormatError when the field is missing.
    const BoxValue& required(quint8 index) const;
    // Null when the field is missing.
    const BoxValue* optional(quint8 index) const { return find(index); }

private:
    [[noreturn]] void refuse(quint8 index, const char* problem) const;
    const BoxValue* find(quint8 index) const;
    const char* kind_;
    QVarLengthArray<std::pair<quint8, BoxValue>, 8> fields_;
};

class DbPayloadWriter final
{
public:
    DbPayloadWriter(BoxWriter& writer, quint8 count) : writer_(writer) { writer_.writeByte(count); }
    DbPayloadWriter& field(quint8 index, const BoxValue& value)
    {
        writer_.writeByte(index);
        writer_.writeValue(value);
        return *this;
    }

private:
    BoxWriter& writer_;
};
