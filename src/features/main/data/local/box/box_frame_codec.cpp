#include "features/main/data/local/box/box_frame_codec.h"

#include "features/main/data/local/box/box_cipher.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/box/box_reader.h"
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
            body.writeRaw(cipher_->encrypt(plain.bytes()));
        } else {
            body.writeValue(*value);
        }
    }
    QByteArray frame = body.bytes();
    const qsizetype length = frame.size() + 4;
    if (quint64(length) > 0xFFFFFFFFu)
        throw BoxError("Value too large for one frame");
    qToLittleEndian(quint32(length), frame.data());
    char crc[4];
    qToLittleEndian(boxChecksum(seed_, frame), crc);
    frame.append(crc, 4);
    return frame;
}

BoxFrame BoxFrameCodec::decode(QByteArrayView frame) const
{
    BoxReader reader(frame.sliced(4, frame.size() - 8), registry_);
    BoxKey key = reader.readKey();
    if (reader.atEnd())
        return BoxFrame{std::move(key), std::nullopt, 0, quint32(frame.size())};
    std::optional<BoxValue> value;
    if (cipher_) {
        const QByteArray plain = cipher_->decrypt(reader.readRaw(reader.remaining()));
        BoxReader valueReader(plain, registry_);
        value = valueReader.readValue();
        if (!valueReader.atEnd())
            throw BoxFormatError("Trailing bytes after a value");
    } else {
        value = reader.readValue();
        if (!reader.atEnd())
            throw BoxFormatError("Trailing bytes after a value");
    }
    return BoxFrame{std::move(key), std::move(value), 0, quint32(frame.size())};
}

BoxFrameCodec::Parsed BoxFrameCodec::parse(QByteArrayView data) const
{
    Parsed parsed;
    parsed.goodEnd = parse(data, [&parsed](BoxFrame&& frame) { parsed.frames.append(std::move(frame)); });
    return parsed;
}

qint64 BoxFrameCodec::parse(QByteArrayView data, const std::function<void(BoxFrame&&)>& onFrame) const
{
    qint64 offset = 0;
    while (data.size() - offset >= 4) {
        const quint32 length = qFromLittleEndian<quint32>(data.data() + offset);
        if (length < minFrameLength || qint64(length) > data.size() - offset)
            break;
        const QByteArrayView frame = data.sliced(offset, length);
        const quint32 stored = qFromLittleEndian<quint32>(frame.data() + length - 4);
        if (boxChecksum(seed_, frame.first(length - 4)) != stored)
            break;
        BoxFrame decoded = decode(frame);
        decoded.offset = offset;
        onFrame(std::move(decoded));
        offset += length;
    }
    return offset;
}
