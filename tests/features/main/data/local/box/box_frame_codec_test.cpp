/*
 * Checks the byte layout of box frames and the value cipher against fixed vectors. Plain frames
 * with text, integer and deletion entries must encode to exact hex and parse back. An encrypted
 * frame must match bytes built from a fixed key and a reproducible vector source. Damaged input
 * must stop parsing at the last good frame. With a cipher the checksum seed changes, so encrypted
 * frames do not parse as plain ones.
 */
#include "features/main/data/local/box/box_adapter_registry.h"
#include "features/main/data/local/box/box_cipher.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/box/box_frame_codec.h"

#include <gtest/gtest.h>

namespace
{

// Bytes 0 to 31: the 32-byte key length the cipher accepts.
QByteArray fixedKey()
{
    QByteArray key;
    for (int i = 0; i < 32; ++i)
        key.append(char(i));
    return key;
}

// Given to BoxCipher as its source of vectors: count bytes 0xA0, 0xA1, ..., so each encryption is
// reproducible.
QByteArray fixedIv(qsizetype count)
{
    QByteArray iv;
    for (int i = 0; i < count; ++i)
        iv.append(char(0xA0 + i));
    return iv;
}

} // namespace

// Vectors worked out from the layout: [length][key][value][CRC-32 from the seed].
TEST(BoxFrameCodec, PlainFramesHaveTheExactBytes)
{
    const struct {
        const char* name;
        BoxKey key;
        std::optional<BoxValue> value;
        const char* hex;
    } cases[] = {
        {"text key, text value", BoxKey("a"), BoxValue::text("b"), "110000000101610401000000628301b895"},
        {"integer key, integer value", BoxKey::integer(7), BoxValue::integer(14),
         "160000000007000000010000000000002c40f5172162"},
        {"deletion", BoxKey("a"), std::nullopt, "0b0000000101613c8107bd"},
    };
    BoxAdapterRegistry registry;
    const BoxFrameCodec codec(registry, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        EXPECT_EQ(codec.encode(c.key, c.value).toHex(), QByteArray(c.hex));
        // goodEnd is the offset just after the last frame that parsed, here the whole input.
        const BoxFrameCodec::Parsed parsed = codec.parse(bytes);
        ASSERT_EQ(parsed.frames.size(), 1);
        EXPECT_EQ(parsed.goodEnd, bytes.size());
        EXPECT_EQ(parsed.frames[0].key, c.key);
        EXPECT_EQ(parsed.frames[0].value, c.value);
    }
}

TEST(BoxFrameCodec, EncryptedFrameWithFixedKeyAndVector)
{
    const QByteArray expected =
        QByteArray::fromHex("2f00000001056372656473a0a1a2a3a4a5a6a7a8a9aaabacadaeaf80837142a6fccadb"
                            "5450fe716b18434611a8f9c2");
    const BoxCipher cipher(fixedKey(), fixedIv);
    // The seed comes from the key, so a codec with another key or none checks frames against
    // another seed.
    EXPECT_EQ(cipher.checksumSeed(), 0xbe1d6680u);
    BoxAdapterRegistry registry;
    const BoxFrameCodec codec(registry, &cipher);
    EXPECT_EQ(codec.encode(BoxKey("creds"), BoxValue::text("tok")).toHex(), expected.toHex());

    const BoxFrameCodec::Parsed parsed = codec.parse(expected);
    ASSERT_EQ(parsed.frames.size(), 1);
    EXPECT_EQ(parsed.frames[0].value, BoxValue::text("tok"));

    // The same bytes under the plain seed fail their checksum: the parse stops before them.
    EXPECT_EQ(BoxFrameCodec(registry, nullptr).parse(expected).goodEnd, 0);
}

TEST(BoxFrameCodec, CipherRefusesBadKeysAndBadPadding)
{
    // Keys of 31 and 33 bytes are refused; only 32 is accepted.
    EXPECT_THROW(BoxCipher(QByteArray(31, 'k'), fixedIv), BoxError);
    EXPECT_THROW(BoxCipher(QByteArray(33, 'k'), fixedIv), BoxError);
    const BoxCipher cipher(fixedKey(), fixedIv);
    QByteArray encrypted = cipher.encrypt("hello");
    // Five bytes pad to one 16-byte block, and the output holds 16 bytes beyond the padded data:
    // 16 + 16 = 32.
    EXPECT_EQ(encrypted.size(), 32);
    EXPECT_EQ(cipher.decrypt(encrypted), "hello");
    EXPECT_EQ(cipher.encrypt(QByteArray(16, 'x')).size(), 16 + 32); // a full block of padding
    // Corrupts the last block, so its padding no longer checks once decrypted.
    encrypted[encrypted.size() - 1] = char(encrypted.back() ^ 0x55);
    EXPECT_THROW(cipher.decrypt(encrypted), BoxFormatError);
    // 31 bytes is not a whole number of 16-byte blocks.
    EXPECT_THROW(cipher.decrypt(QByteArray(16 + 15, 'x')), BoxFormatError);
    // 16 bytes leave no block of data beyond the extra 16.
    EXPECT_THROW(cipher.decrypt(QByteArray(16, 'x')), BoxFormatError);
}

TEST(BoxFrameCodec, ParseStopsAtTheFirstBadFrame)
{
    BoxAdapterRegistry registry;
    const BoxFrameCodec codec(registry, nullptr);
    const QByteArray first = codec.encode(BoxKey("a"), BoxValue::text("1"));
    const QByteArray second = codec.encode(BoxKey("b"), BoxValue::text("2"));
    const QByteArray third = codec.encode(BoxKey("c"), BoxValue::text("3"));
    // Writes length little-endian into the first four bytes, leaving the rest of the frame as it
    // was.
    auto withLength = [](QByteArray frame, quint32 length) {
        frame[0] = char(length & 0xFF);
        frame[1] = char((length >> 8) & 0xFF);
        frame[2] = char((length >> 16) & 0xFF);
        frame[3] = char(length >> 24);
        return frame;
    };
    QByteArray flipped = second;
    // Flips one bit of byte 6, inside the frame, so only the checksum fails.
    flipped[6] = char(flipped[6] ^ 1);
    const struct {
        const char* name;
        QByteArray middle;
    } cases[] = {
        {"checksum mismatch", flipped},
        {"length below 8", withLength(second, 7)},
        {"length past the end", withLength(second, 0xFFFFFF)},
        {"fewer than 4 bytes", second.first(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The valid third frame sits after the damage and must never be reached.
        const QByteArray data = first + c.middle + third;
        const BoxFrameCodec::Parsed parsed = codec.parse(data);
        ASSERT_EQ(parsed.frames.size(), 1);
        EXPECT_EQ(parsed.goodEnd, first.size());
    }
}
