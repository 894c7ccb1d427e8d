/*
 * Decodes the box byte layout that BoxWriter produces, reading forward from a position that only
 * readRaw advances. readValue reads one type byte and dispatches on it. Bytes 32 and up name a
 * record, read by the adapter registered for type id byte − 32. Lower bytes name a built-in kind
 * whose payload is read here, and list kinds recurse through readItems. Every length goes through
 * readRaw and every element count through readCount, so short data throws BoxFormatError before
 * anything is reserved, while a DepthGuard bounds the recursion.
 */
#include "features/main/data/local/box/box_reader.h"

#include "features/main/data/local/box/box_adapter_registry.h"
#include "features/main/data/local/box/box_error.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

using Kind = BoxValue::Kind;

// Guards the depth counter of nested values.
class DepthGuard final
{
public:
    // Counts one nesting level for as long as the guard lives; with maxDepth 64, the 65th nested
    // readValue throws. The destructor gives the level back when the read that follows returns or
    // throws.
    explicit DepthGuard(int& depth) : depth_(depth)
    {
        if (++depth_ > BoxReader::maxDepth)
            throw BoxFormatError("Values are nested too deeply");
    }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

} // namespace

void BoxReader::throwEndOfData()
{
    throw BoxFormatError("Unexpected end of data");
}

double BoxReader::readDouble()
{
    const quint64 bits = qFromLittleEndian<quint64>(readRaw(8).data());
    double value;
    // The eight little-endian bytes hold the bit pattern of the double; memcpy moves the bits over
    // instead of converting a value.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString BoxReader::readUtf8(qsizetype count)
{
    const QByteArrayView bytes = readRaw(count);
    // Most stored texts are ASCII; those need no validation.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return QString::fromLatin1(bytes);
    // A leading U+FEFF is part of the stored text, not a byte-order mark to drop.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Stateless decoding carries no partial sequence over from an earlier call, so a sequence cut
    // off at the end of these bytes counts as an error of this call.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw BoxFormatError("Malformed UTF-8");
    return text;
}

QString BoxReader::readText()
{
    const quint32 count = readUint32();
    // Check mode validates the UTF-8 in place without building a QString, and the text reads as
    // empty.
    if (mode_ == Mode::check) {
        if (!readRaw(qsizetype(count)).isValidUtf8())
            throw BoxFormatError("Malformed UTF-8");
        return {};
    }
    return readUtf8(qsizetype(count));
}

BoxKey BoxReader::readKey()
{
    // Tag 0 is a 4-byte integer key; tag 1 is a text key behind a one-byte length, so at most 255
    // bytes. Keys are decoded whole in either mode.
    switch (readByte()) {
    case 0:
        return BoxKey::integer(readUint32());
    case 1: {
        const quint8 count = readByte();
        return BoxKey(readUtf8(count));
    }
    default:
        throw BoxFormatError("Unknown key type");
    }
}

qint64 BoxReader::readIntegerDouble()
{
    const double value = readDouble();
    // 2^63 itself does not fit; -2^63 does.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        throw BoxFormatError("Integer out of range");
    // Within range the cast truncates toward zero, so a stored 2.5 yields 2.
    return qint64(value);
}

quint32 BoxReader::readCount(qsizetype minElementSize)
{
    const quint32 count = readUint32();
    // The product is taken in 64 bits, so 0xFFFFFFFF times 8 cannot wrap. Example: 1000 doubles
    // need at least 8000 bytes; with 500 left this throws before readItems reserves anything.
    if (qint64(count) * minElementSize > remaining())
        throw BoxFormatError("Element count exceeds the data");
    return count;
}

QList<BoxValue> BoxReader::readItems(quint32 count, Kind elementKind)
{
    QList<BoxValue> items;
    items.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        // Scalar element kinds carry no type byte per element. The list kind reads each element as
        // a full tagged value through readValue, which recurses and counts depth.
        switch (elementKind) {
        case Kind::integer:
            items.append(BoxValue::integer(readIntegerDouble()));
            break;
        case Kind::real:
            items.append(BoxValue::real(readDouble()));
            break;
        case Kind::boolean:
            items.append(BoxValue::boolean(readByte() != 0));
            break;
        case Kind::text:
            items.append(BoxValue::text(readText()));
            break;
        default:
            items.append(readValue());
            break;
        }
    }
    return items;
}

BoxValue BoxReader::readRecord(const BoxAdapterBase& adapter)
{
    try {
        // The adapter reads its payload through this same reader; any format error it hits is
        // rethrown as a BoxRecordError whose message carries the type id.
        return BoxValue::ofRecord(adapter.read(*this));
    } catch (const BoxFormatError& error) {
        throw BoxRecordError("A record of type id " + std::to_string(adapter.typeId()) +
                             " cannot be read: " + error.what());
    }
}

BoxValue BoxReader::readValue()
{
    const DepthGuard guard(depth_);
    const quint8 typeByte = readByte();
    // Example: type byte 35 looks up the adapter with type id 3.
    if (typeByte >= 32) {
        const BoxAdapterBase* adapter = registry_.byTypeId(typeByte - 32);
        if (!adapter)
            throw BoxFormatError("No record kind is registered for type byte " + std::to_string(typeByte));
        // Only a record that is the whole top-level value is passed over; a record nested in a
        // list is still read through its adapter in check mode.
        if (mode_ == Mode::check && depth_ == 1) {
            // The frame around it is whole: the box opens whatever the payload holds.
            readRaw(remaining());
            return BoxValue();
        }
        return readRecord(*adapter);
    }
    // Bytes 21 to 31 have no enumerator; they match no case and fall through to the throw at the
    // end.
    const auto kind = Kind(typeByte);
    switch (kind) {
    case Kind::null:
        return BoxValue();
    case Kind::integer:
        return BoxValue::integer(readIntegerDouble());
    case Kind::real:
        return BoxValue::real(readDouble());
    case Kind::boolean:
        return BoxValue::boolean(readByte() != 0);
    case Kind::text:
        return BoxValue::text(readText());
    case Kind::bigInteger:
        return BoxValue::ofKind(kind, readText());
    case Kind::bytes: {
        const QByteArrayView bytes = readRaw(qsizetype(readUint32()));
        // The bytes are consumed in either mode, and check mode returns them as empty.
        return BoxValue::bytes(mode_ == Mode::check ? QByteArray() : bytes.toByteArray());
    }
    case Kind::integerList:
    case Kind::integerSet:
        // Minimum sizes for readCount: 8 per double, 1 per boolean, 4 per text length, and 1 per
        // tagged value for its type byte.
        return BoxValue::ofKind(kind, readItems(readCount(8), Kind::integer));
    case Kind::realList:
    case Kind::realSet:
        return BoxValue::ofKind(kind, readItems(readCount(8), Kind::real));
    case Kind::booleanList:
        return BoxValue::ofKind(kind, readItems(readCount(1), Kind::boolean));
    case Kind::textList:
    case Kind::textSet:
        return BoxValue::ofKind(kind, readItems(readCount(4), Kind::text));
    case Kind::list:
    case Kind::valueSet:
        return BoxValue::ofKind(kind, readItems(readCount(1), Kind::list));
    case Kind::map: {
        // Each pair takes at least two type bytes; the list then holds 2 × count tagged values,
        // keys and values alternating.
        const quint32 count = readCount(2);
        return BoxValue::ofKind(kind, readItems(count * 2, Kind::list));
    }
    case Kind::references: {
        const quint32 count = readCount(2);
        // Layout: key count, one-byte name length, the box name, then the keys as readKey reads
        // them, each at least 2 bytes. The name becomes the first item of the list.
        const quint8 nameLength = readByte();
        QList<BoxValue> items;
        items.reserve(qsizetype(count) + 1);
        items.append(BoxValue::text(readUtf8(nameLength)));
        for (quint32 i = 0; i < count; ++i) {
            const BoxKey key = readKey();
            items.append(key.isInteger() ? BoxValue::integer(key.toInteger()) : BoxValue::text(key.toText()));
        }
        return BoxValue::ofKind(kind, std::move(items));
    }
    case Kind::dateTime:
    case Kind::duration:
        return BoxValue::ofKind(kind, readIntegerDouble());
    case Kind::dateTimeWithZone: {
        // Milliseconds as an integer-valued double, then one byte whose nonzero value means UTC.
        const qint64 milliseconds = readIntegerDouble();
        const bool isUtc = readByte() != 0;
        return BoxValue::ofKind(kind, QList<BoxValue>{BoxValue::integer(milliseconds), BoxValue::boolean(isUtc)});
    }
    case Kind::record:
        // Type bytes 32 and up return above, so Kind::record never matches here and joins the
        // unknown bytes at the throw.
        break;
    }
    throw BoxFormatError("Unknown type byte " + std::to_string(typeByte));
}
