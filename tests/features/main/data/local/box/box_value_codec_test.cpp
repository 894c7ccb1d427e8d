/*
 * Checks the box value codec against fixed byte vectors. Each row of the table is written with a
 * BoxWriter and compared as lowercase hex. The same bytes are then read back with a BoxReader,
 * which must return an equal value and leave nothing unread. Further tests give the reader
 * cut-short, oversized or out-of-range input, and give the writer values the layout cannot hold,
 * and expect the matching error. Every test builds its own fresh BoxAdapterRegistry with nothing
 * added to it.
 */
#include "features/main/data/local/box/box_adapter_registry.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/box/box_reader.h"
#include "features/main/data/local/box/box_writer.h"

#include <gtest/gtest.h>

namespace
{

using Kind = BoxValue::Kind;

// Builds a collection value of the given kind whose items are all integers, as the integer list
// and integer set rows need.
BoxValue ints(Kind kind, std::initializer_list<qint64> values)
{
    QList<BoxValue> items;
    for (qint64 v : values)
        items.append(BoxValue::integer(v));
    return BoxValue::ofKind(kind, items);
}

// One table row: the gtest parameter name, the value, and its exact encoding as lowercase hex, so
// it compares directly with QByteArray::toHex output.
struct ValueCase {
    const char* name;
    BoxValue value;
    const char* hex;
};

// Type byte, then data; integers are IEEE 754 doubles, counts and lengths unsigned 32-bit, all
// little-endian.
const ValueCase valueCases[] = {
    {"absent", BoxValue(), "00"},
    {"integer 14", BoxValue::integer(14),
     "01"
     "0000000000002c40"},
    {"negative integer", BoxValue::integer(-1),
     "01"
     "000000000000f0bf"},
    {"integer 2^53", BoxValue::integer(qint64(1) << 53),
     "01"
     "0000000000004043"},
    {"double", BoxValue::real(1.5),
     "02"
     "000000000000f83f"},
    {"true", BoxValue::boolean(true),
     "03"
     "01"},
    {"false", BoxValue::boolean(false),
     "03"
     "00"},
    {"text", BoxValue::text(QString::fromUtf8("\xC3\xA9")),
     "04"
     "02000000"
     "c3a9"},
    {"empty text", BoxValue::text(""),
     "04"
     "00000000"},
    {"bytes", BoxValue::bytes(QByteArray::fromHex("0102")),
     "05"
     "02000000"
     "0102"},
    {"integer list", ints(Kind::integerList, {1}),
     "06"
     "01000000"
     "000000000000f03f"},
    {"double list", BoxValue::ofKind(Kind::realList, {BoxValue::real(0.5)}),
     "07"
     "01000000"
     "000000000000e03f"},
    {"boolean list", BoxValue::ofKind(Kind::booleanList, {BoxValue::boolean(true), BoxValue::boolean(false)}),
     "08"
     "02000000"
     "0100"},
    {"text list", BoxValue::ofKind(Kind::textList, {BoxValue::text("x")}),
     "09"
     "01000000"
     "01000000"
     "78"},
    {"list", BoxValue::list({BoxValue::integer(1), BoxValue()}),
     "0a"
     "02000000"
     "01"
     "000000000000f03f"
     "00"},
    {"empty list", BoxValue::list({}),
     "0a"
     "00000000"},
    {"map", BoxValue::ofKind(Kind::map, {BoxValue::text("k"), BoxValue::boolean(true)}),
     "0b"
     "01000000"
     "04"
     "01000000"
     "6b"
     "03"
     "01"},
    {"references", BoxValue::ofKind(Kind::references, {BoxValue::text("b"), BoxValue::integer(1), BoxValue::text("z")}),
     "0c"
     "02000000"
     "01"
     "62"
     "00"
     "01000000"
     "01"
     "01"
     "7a"},
    {"integer set", ints(Kind::integerSet, {2}),
     "0d"
     "01000000"
     "0000000000000040"},
    {"double set", BoxValue::ofKind(Kind::realSet, {BoxValue::real(-2)}),
     "0e"
     "01000000"
     "00000000000000c0"},
    {"text set", BoxValue::ofKind(Kind::textSet, {BoxValue::text("")}),
     "0f"
     "01000000"
     "00000000"},
    {"date-time", BoxValue::ofKind(Kind::dateTime, qint64(1000)),
     "10"
     "0000000000408f40"},
    {"big integer", BoxValue::ofKind(Kind::bigInteger, QString("123")),
     "11"
     "03000000"
     "313233"},
    {"zoned date-time", BoxValue::ofKind(Kind::dateTimeWithZone, {BoxValue::integer(1000), BoxValue::boolean(true)}),
     "12"
     "0000000000408f40"
     "01"},
    {"value set", BoxValue::ofKind(Kind::valueSet, {BoxValue()}),
     "13"
     "01000000"
     "00"},
    {"duration", BoxValue::ofKind(Kind::duration, qint64(1)),
     "14"
     "000000000000f03f"},
};

// Empty fixture; its parameters come from valueCases through INSTANTIATE_TEST_SUITE_P below.
class BoxValueCodec : public ::testing::TestWithParam<ValueCase>
{
};

} // namespace

// The test runs both directions so that a writer and reader that agree with each other, but not
// with the layout, still fail. For example, integer 14 is the double 0x402C000000000000, which is
// stored little-endian as 0000000000002c40 after tag 01.
TEST_P(BoxValueCodec, WritesAndReadsTheExactBytes)
{
    const ValueCase& c = GetParam();
    BoxAdapterRegistry registry;
    BoxWriter writer(registry);
    writer.writeValue(c.value);
    // The hex strings in the table are lowercase to match the output of toHex.
    EXPECT_EQ(writer.bytes().toHex(), QByteArray(c.hex));

    const QByteArray bytes = QByteArray::fromHex(c.hex);
    BoxReader reader(bytes, registry);
    // On a mismatch the unread bytes are printed, which shows where the reader stopped.
    EXPECT_EQ(reader.readValue(), c.value) << reader.remaining();
    // Catches a reader that consumes fewer bytes than were written, such as one that skips a count
    // or a trailing item.
    EXPECT_TRUE(reader.atEnd());
}

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_'; "integer 2^53" becomes integer_2_53.
INSTANTIATE_TEST_SUITE_P(EveryTag, BoxValueCodec, ::testing::ValuesIn(valueCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

// Integers are stored as doubles, so the reader must turn a double into a qint64. Fractions
// truncate toward zero (3.5 to 3, -3.5 to -3), and -2^63 is the lowest double that still fits. The
// reader refuses 2^63, infinity, NaN and a double cut short after two bytes.
TEST(BoxValueReader, IntegersReadBackByTruncationWithinRange)
{
    BoxAdapterRegistry registry;
    const struct {
        const char* hex;
        std::optional<qint64> expected; // std::nullopt: the value is refused
    } cases[] = {
        {"01"
         "0000000000000c40",
         3}, // 3.5 truncates to 3
        {"01"
         "0000000000000cc0",
         -3}, // -3.5 truncates to -3
        {"01"
         "000000000000e0c3",
         std::numeric_limits<qint64>::min()},
        {"01"
         "000000000000e043",
         std::nullopt}, // 2^63 does not fit
        {"01"
         "000000000000f07f",
         std::nullopt}, // infinity
        {"01"
         "000000000000f87f",
         std::nullopt}, // NaN
        {"01"
         "0000",
         std::nullopt}, // short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        BoxReader reader(bytes, registry);
        // Rows with an expected value must read to exactly that integer; the rest must throw
        // BoxFormatError.
        if (c.expected)
            EXPECT_EQ(reader.readValue().toInteger(), c.expected);
        else
            EXPECT_THROW(reader.readValue(), BoxFormatError);
    }
}

// Each vector announces a count or length larger than the bytes that follow; ffffffff, for
// example, reads little-endian as 4294967295. A reader that reserved space from the count alone
// would attempt a huge allocation before failing, so every row must end in BoxFormatError.
TEST(BoxValueReader, CountsAreCheckedBeforeAnythingIsAllocated)
{
    BoxAdapterRegistry registry;
    const char* cases[] = {
        "05"
        "ffffffff", // byte list
        "06"
        "ffffffff"
        "00", // integer list
        "08"
        "02000000"
        "01", // boolean list one short
        "09"
        "ffffff0f", // text list
        "0a"
        "ffffffff", // list
        "0b"
        "ffffff7f"
        "00", // map
        "0c"
        "ffffffff"
        "00", // references
        "0c"
        "01000000"
        "05"
        "62", // box name past the end
        "04"
        "01000000", // text without its byte
    };
    for (const char* hex : cases) {
        SCOPED_TRACE(hex);
        const QByteArray bytes = QByteArray::fromHex(hex);
        BoxReader reader(bytes, registry);
        EXPECT_THROW(reader.readValue(), BoxFormatError);
    }
}

// The writer must refuse each of these cases. 2^53 + 1 is the first integer a double cannot hold
// exactly. The record type has no adapter in this registry. A map's items go in key/value pairs,
// so a lone key is incomplete. An integer list may hold only integers.
TEST(BoxValueWriter, RefusesValuesTheLayoutCannotHoldExactly)
{
    BoxAdapterRegistry registry;
    struct Unregistered {
        bool operator==(const Unregistered&) const = default;
    };
    const BoxValue cases[] = {
        BoxValue::integer((qint64(1) << 53) + 1),
        BoxValue::record(Unregistered{}),
        BoxValue::ofKind(Kind::map, {BoxValue::text("key without value")}),
        BoxValue::ofKind(Kind::integerList, {BoxValue::text("not an integer")}),
    };
    for (const BoxValue& value : cases) {
        // The trace shows the value's own text, so a failing case can be told apart.
        SCOPED_TRACE(value.toString().toStdString());
        BoxWriter writer(registry);
        EXPECT_THROW(writer.writeValue(value), BoxError);
    }
}
