/*
 * Encodes keys and BoxValue trees into a growing little-endian byte array, in the layout BoxReader
 * decodes. writeValue writes one type byte, then the payload. A record gets 32 plus its adapter's
 * type id, and the adapter writes the rest through this writer. Lists go through writeItems, which
 * recurses into writeValue for tagged elements. A value the layout cannot hold throws BoxError,
 * and whatever was appended before the throw stays in bytes().
 */
#include "features/main/data/local/box/box_writer.h"

#include "features/main/data/local/box/box_adapter_registry.h"
#include "features/main/data/local/box/box_error.h"

#include <QtEndian>

#include <cstring>

namespace
{

using Kind = BoxValue::Kind;

// Integers are stored as doubles; beyond 2^53 they would silently change.
constexpr qint64 maxExactInteger = qint64(1) << 53;

} // namespace

void BoxWriter::writeUint32(quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    // Little-endian whatever the host order, matching readUint32.
    bytes_.append(raw, 4);
}

void BoxWriter::writeDouble(double value)
{
    quint64 bits;
    // The bit pattern of the double is stored unchanged, so readDouble gets back the same value.
    std::memcpy(&bits, &value, sizeof bits);
    char raw[8];
    qToLittleEndian(bits, raw);
    bytes_.append(raw, 8);
}

void BoxWriter::writeCount(qsizetype count)
{
    // A count must fit the 4-byte field, 0 to 4294967295.
    if (count < 0 || quint64(count) > 0xFFFFFFFFu)
        throw BoxError("Too many elements for one value");
    writeUint32(quint32(count));
}

void BoxWriter::writeText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The count is in UTF-8 bytes, not characters: "é" writes a count of 2.
    writeCount(utf8.size());
    bytes_.append(utf8);
}

void BoxWriter::writeKey(const BoxKey& key)
{
    if (key.isInteger()) {
        writeByte(0);
        writeUint32(key.toInteger());
        return;
    }
    const QByteArray utf8 = key.toText().toUtf8();
    // The length goes into one byte, hence 255; readKey reads it back with readByte.
    if (utf8.size() > 255)
        throw BoxError("Text keys are limited to 255 UTF-8 bytes");
    writeByte(1);
    writeByte(quint8(utf8.size()));
    bytes_.append(utf8);
}

void BoxWriter::writeInteger(qint64 value)
{
    // Both ends are allowed: 2^53 is written, and 2^53 + 1 throws. Every integer in this range
    // converts to a double exactly.
    if (value > maxExactInteger || value < -maxExactInteger)
        throw BoxError("Integer " + std::to_string(value) + " cannot be stored exactly");
    writeDouble(double(value));
}

void BoxWriter::writeItems(const BoxValue& value, Kind elementKind)
{
    const QList<BoxValue>* items = value.items();
    if (!items)
        throw BoxError("A list value without elements");
    writeCount(items->size());
    for (const BoxValue& item : *items) {
        // A generic list tags each element with its own type byte. A typed list writes bare
        // payloads, so each element's kind must equal the element kind exactly; a dateTime element
        // in an integer list throws.
        if (elementKind == Kind::list) {
            writeValue(item);
            continue;
        }
        if (item.kind() != elementKind)
            throw BoxError("A list element of the wrong kind");
        switch (elementKind) {
        case Kind::integer:
            writeInteger(*item.toInteger());
            break;
        case Kind::real:
            writeDouble(*item.toReal());
            break;
        case Kind::boolean:
            writeByte(*item.toBoolean() ? 1 : 0);
            break;
        case Kind::text:
            writeText(*item.toText());
            break;
        default:
            throw BoxError("Unsupported list element kind");
        }
    }
}

void BoxWriter::writeValue(const BoxValue& value)
{
    const Kind kind = value.kind();
    if (kind == Kind::record) {
        const BoxRecordHolder* record = value.recordHolder();
        const BoxAdapterBase* adapter = record ? registry_.byType(record->type()) : nullptr;
        if (!adapter)
            throw BoxError("No adapter is registered for a record kind");
        // The reader subtracts 32 again to find the adapter, which then writes the payload through
        // this writer.
        writeByte(quint8(32 + adapter->typeId()));
        adapter->write(*this, *record);
        return;
    }
    writeByte(quint8(kind));
    switch (kind) {
    case Kind::null:
        return;
    case Kind::integer:
        return writeInteger(*value.toInteger());
    case Kind::real:
        return writeDouble(*value.toReal());
    case Kind::boolean:
        return writeByte(*value.toBoolean() ? 1 : 0);
    case Kind::text:
    case Kind::bigInteger:
        return writeText(*value.toText());
    case Kind::bytes: {
        const QByteArray bytes = *value.toBytes();
        writeCount(bytes.size());
        bytes_.append(bytes);
        return;
    }
    case Kind::integerList:
    case Kind::integerSet:
        return writeItems(value, Kind::integer);
    case Kind::realList:
    case Kind::realSet:
        return writeItems(value, Kind::real);
    case Kind::booleanList:
        return writeItems(value, Kind::boolean);
    case Kind::textList:
    case Kind::textSet:
        return writeItems(value, Kind::text);
    case Kind::list:
    case Kind::valueSet:
        return writeItems(value, Kind::list);
    case Kind::map: {
        const QList<BoxValue>& items = *value.items();
        if (items.size() % 2 != 0)
            throw BoxError("A map needs a value for every key");
        // The count is of pairs; BoxReader reads back twice that many tagged values.
        writeCount(items.size() / 2);
        for (const BoxValue& item : items)
            writeValue(item);
        return;
    }
    case Kind::references: {
        // The box name, then the keys as integer or text values.
        const QList<BoxValue>& items = *value.items();
        if (items.isEmpty() || !items.front().toText())
            throw BoxError("A reference list needs its box name");
        const QByteArray name = items.front().toText()->toUtf8();
        if (name.size() > 255)
            throw BoxError("Box names are limited to 255 bytes");
        // The key count comes first, then the name length and the name, in the order readValue
        // reads them.
        writeCount(items.size() - 1);
        writeByte(quint8(name.size()));
        bytes_.append(name);
        for (qsizetype i = 1; i < items.size(); ++i) {
            const BoxValue& key = items[i];
            // An integer from 0 to 0xFFFFFFFF becomes an integer key. Any other integer fails this
            // test and, having no text, throws.
            if (key.toInteger() && *key.toInteger() >= 0 && *key.toInteger() <= 0xFFFFFFFF)
                writeKey(BoxKey::integer(quint32(*key.toInteger())));
            else if (key.toText())
                writeKey(BoxKey(*key.toText()));
            else
                throw BoxError("A reference key must be an integer or a text");
        }
        return;
    }
    case Kind::dateTime:
    case Kind::duration:
        return writeInteger(*value.toInteger());
    case Kind::dateTimeWithZone: {
        const QList<BoxValue>& items = *value.items();
        if (items.size() != 2 || !items[0].toInteger() || !items[1].toBoolean())
            throw BoxError("A zoned date-time holds milliseconds and a UTC flag");
        // Milliseconds as a range-checked integer, then 1 for UTC or 0.
        writeInteger(*items[0].toInteger());
        writeByte(*items[1].toBoolean() ? 1 : 0);
        return;
    }
    case Kind::record:
        // Kind::record returns above, so only a kind outside the enumeration reaches the throw
        // below.
        break;
    }
    throw BoxError("Unsupported value kind " + std::to_string(int(kind)));
}
