/*
 * Builds and reads the frames of a box file. encode writes a length placeholder, then the key,
 * then an optional value (as one encrypted blob when a cipher is set). It then fills in the length
 * and appends a CRC of everything before it. parse and check walk the good frames through
 * forEachGoodFrame, which stops at the first bad or incomplete frame and reports where. parse
 * decodes each value in full; check decodes values only to validate them and hands on the key and
 * position.
 */
#include "features/main/data/local/box/box_frame_codec.h"

#include "features/main/data/local/box/box_cipher.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/box/box_writer.h"

#include <QtEndian>

BoxFrameCodec::BoxFrameCodec(const BoxAdapterRegistry& registry, const BoxCipher* cipher)
    : registry_(registry), cipher_(cipher), seed_(cipher ? cipher->checksumSeed() : 0)
{
}

QByteArray BoxFrameCodec::encode(const BoxKey& key, const std::optional<BoxValue>& value) const
{
    BoxWriter body(registry_);
    body.writeUint32(0); // length, filled in below
    body.writeKey(key);
    if (value) {
        if (cipher_) {
            BoxWriter plain(registry_);
            plain.writeValue(*value);
            // The ciphertext is written raw, and readValue later takes every remaining byte as
            // ciphertext, so nothing may follow the value in a frame.
            body.writeRaw(cipher_->encrypt(plain.bytes()));
        } else {
            body.writeValue(*value);
        }
    }
    QByteArray frame = body.bytes();
    // The length counts the trailing 4-byte CRC. For example, a 10-byte body with its length field
    // becomes a 14-byte frame.
    const qsizetype length = frame.size() + 4;
    if (quint64(length) > 0xFFFFFFFFu)
        throw BoxError("Value too large for one frame");
    qToLittleEndian(quint32(length), frame.data());
    char crc[4];
    // The CRC covers the length field, the key and the value, but not itself.
    qToLittleEndian(boxChecksum(seed_, frame), crc);
    frame.append(crc, 4);
    return frame;
}

namespace
{

// Walks the frames at the start of `data` whose length and checksum are good, handing each
// (with its offset) to `onFrame`.
template <typename OnFrame>
BoxFrameCodec::Checked forEachGoodFrame(QByteArrayView data, quint32 seed, OnFrame&& onFrame)
{
    qint64 offset = 0;
    while (true) {
        // Fewer than 4 bytes cannot hold a length, so the tail may be a partial write and is
        // reported as cut short.
        if (data.size() - offset < 4)
            return {offset, true};
        const quint32 length = qFromLittleEndian<quint32>(data.data() + offset);
        // A length under 8 cannot even hold the length and the CRC, so the data is corrupt here
        // rather than cut short.
        if (length < BoxFrameCodec::minFrameLength)
            return {offset, false};
        if (qint64(length) > data.size() - offset)
            return {offset, true};
        const QByteArrayView frame = data.sliced(offset, length);
        const quint32 stored = qFromLittleEndian<quint32>(frame.data() + length - 4);
        // A checksum mismatch ends the walk without marking the data as cut short.
        if (boxChecksum(seed, frame.first(length - 4)) != stored)
            return {offset, false};
        onFrame(frame, offset);
        offset += length;
    }
}

// One value that takes all that is left.
BoxValue readWholeValue(BoxReader& reader)
{
    BoxValue value = reader.readValue();
    if (reader.atEnd())
        return value;
    // Leftover bytes after a record are blamed on its adapter; leftover bytes after any other kind
    // are a format error.
    if (value.kind() == BoxValue::Kind::record)
        throw BoxRecordError("A record's adapter left part of its payload unread");
    throw BoxFormatError("Trailing bytes after a value");
}

} // namespace

std::optional<BoxValue> BoxFrameCodec::readValue(BoxReader& reader, BoxReader::Mode mode) const
{
    // No bytes after the key mean the frame is a deletion.
    if (reader.atEnd())
        return std::nullopt;
    if (cipher_) {
        const QByteArray plain = cipher_->decrypt(reader.readRaw(reader.remaining()));
        BoxReader valueReader(plain, registry_, mode);
        return readWholeValue(valueReader);
    }
    return readWholeValue(reader);
}

BoxFrame BoxFrameCodec::decode(QByteArrayView frame) const
{
    // Skips the 4-byte length and leaves off the 4-byte CRC.
    BoxReader reader(frame.sliced(4, frame.size() - 8), registry_);
    BoxKey key = reader.readKey();
    std::optional<BoxValue> value = readValue(reader, BoxReader::Mode::build);
    // Offset 0 is a placeholder; parse sets the real offset.
    return BoxFrame{std::move(key), std::move(value), 0, quint32(frame.size())};
}

BoxFrameCodec::Parsed BoxFrameCodec::parse(QByteArrayView data) const
{
    Parsed parsed;
    parsed.goodEnd = forEachGoodFrame(data, seed_, [&](QByteArrayView frame, qint64 offset) {
                         BoxFrame decoded = decode(frame);
                         decoded.offset = offset;
                         parsed.frames.append(std::move(decoded));
                     }).end;
    return parsed;
}

BoxFrameCodec::Checked BoxFrameCodec::check(QByteArrayView data,
                                            const std::function<void(BoxFrameSpan&&)>& onFrame) const
{
    return forEachGoodFrame(data, seed_, [&](QByteArrayView frame, qint64 offset) {
        BoxReader reader(frame.sliced(4, frame.size() - 8), registry_, BoxReader::Mode::check);
        BoxKey key = reader.readKey();
        // The deletion test runs before the value is read, while the reader still stands just
        // after the key.
        const bool deletes = reader.atEnd();
        try {
            readValue(reader, BoxReader::Mode::check);
        } catch (const BoxRecordError&) {
            // A record inside the value is refused when the entry is read; the box keeps it.
        }
        onFrame(BoxFrameSpan{std::move(key), deletes, offset, quint32(frame.size())});
    });
}
