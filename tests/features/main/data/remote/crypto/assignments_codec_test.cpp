/*
 * Tests AssignmentsCodec, which reads the "assignments" field of a document snapshot into a list
 * of AssignmentDto and writes such a list back. The field holds Base64 text of a Fernet token; its
 * plaintext is a JSON list of one-entry objects, each mapping a sensor name to an athlete id. The
 * read cases show that a missing document, field or null value gives an empty list, and pin JSON
 * details such as entry order and text ids. The fail cases pin the exact AssignmentsFormatError
 * message raised at each layer. Encoding is checked by decrypting its output by hand.
 */
#include "features/main/data/remote/assignments_codec.h"

#include "features/main/data/remote/assignments_key.h"
#include "features/main/data/remote/document_store_records.h"
#include "features/main/data/remote/fernet.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

// Lets gtest print an AssignmentDto readably in failure messages.
void PrintTo(const AssignmentDto& dto, std::ostream* os)
{
    *os << dto.toString().toStdString();
}

namespace
{

// The key is derived from an email and a user id, as the app derives it.
const QByteArray key = AssignmentsKey::fernetKey(QStringLiteral("coach@example.com"), QStringLiteral("user-1"));
// A fixed clock for decode, so token age and the 60-second limit can be tested exactly.
constexpr qint64 now = 1709647620;

// A document whose field holds `plaintext` encrypted as the app stores it.
DocumentSnapshot documentWith(const QByteArray& plaintext, qint64 time = now, const QByteArray& withKey = key)
{
    // The token carries `time` as its creation time, so cases can build tokens that look old or
    // come from the future.
    const QByteArray token = Fernet(withKey).encrypt(plaintext, time);
    // The token is wrapped in standard Base64, not Base64url, and placed under "stringValue".
    return {true, {{"assignments", {{"stringValue", token.toBase64().toStdString()}}}}, QStringLiteral("t1")};
}
DocumentSnapshot documentWithValue(const json& value)
{
    return {true, {{"assignments", value}}, QStringLiteral("t1")};
}

struct ReadCase {
    const char* name;
    DocumentSnapshot snapshot;
    QList<AssignmentDto> expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class AssignmentsCodecReads : public testing::TestWithParam<ReadCase>
{
};

struct FailCase {
    const char* name;
    DocumentSnapshot snapshot;
    const char* error;
};

void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.name;
}

class AssignmentsCodecFails : public testing::TestWithParam<FailCase>
{
};

} // namespace

TEST_P(AssignmentsCodecReads, ReadsTheList)
{
    EXPECT_EQ(AssignmentsCodec::decode(GetParam().snapshot, key, now), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Snapshots, AssignmentsCodecReads,
    testing::Values(
        ReadCase{"NoDocument", DocumentSnapshot{}, {}},
        ReadCase{"NoField", DocumentSnapshot{true, {{"other", {{"stringValue", "kept"}}}}, QStringLiteral("t")}, {}},
        ReadCase{"NullField", documentWithValue({{"nullValue", nullptr}}), {}},
        ReadCase{"StoredEmptyList", documentWith("[]"), {}},
        ReadCase{"KeepsListOrder", documentWith(R"([{"B2":"y"},{"A1":"x"}])"), {{"B2", "y"}, {"A1", "x"}}},
        ReadCase{"TwoEntryObjectGivesItsFirst", documentWith(R"([{"Z9":"first","A1":"second"}])"), {{"Z9", "first"}}},
        ReadCase{"KeepsLeadingZeros", documentWith(R"([{"S1":"007"}])"), {{"S1", "007"}}},
        ReadCase{"MalformedUtf8IsReplaced", documentWith("[{\"S\xff\":\"x\"}]"), {{QStringLiteral(u"S\ufffd"), "x"}}},
        ReadCase{"OldTokenIsFine", documentWith("[]", 0), {}},
        ReadCase{"SixtySecondsAheadIsFine", documentWith("[]", now + 60), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(AssignmentsCodecFails, ThrowsAFormatError)
{
    // Any exception other than AssignmentsFormatError escapes the try and fails the test too.
    try {
        AssignmentsCodec::decode(GetParam().snapshot, key, now);
        FAIL() << "read";
    } catch (const AssignmentsFormatError& error) {
        EXPECT_STREQ(error.what(), GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Snapshots, AssignmentsCodecFails,
    testing::Values(FailCase{"NumberAsAthleteId", documentWith(R"([{"A1":"x"},{"B2":7}])"),
                             "The athlete id of an assignment is not a text"},
                    FailCase{"NotAList", documentWith(R"({"A1":"x"})"), "The assignments are not a JSON list"},
                    FailCase{"NotJson", documentWith("[{"), "The assignments are not a JSON list"},
                    FailCase{"ListOfTexts", documentWith(R"(["A1"])"), "An assignment is not an object with an entry"},
                    FailCase{"EmptyObject", documentWith(R"([{}])"), "An assignment is not an object with an entry"},
                    FailCase{"WrongKey", documentWith("[]", now, QByteArray(32, 'k')), "Invalid token"},
                    FailCase{"TokenFromTheFuture", documentWith("[]", now + 61), "Invalid token"},
                    FailCase{"NumericField", documentWithValue({{"integerValue", "5"}}),
                             "The assignments field is not a text"},
                    FailCase{"DamagedBase64", documentWithValue({{"stringValue", "gAAA$$"}}),
                             "The assignments field is not Base64 text"},
                    FailCase{"UrlSafeAlphabet", documentWithValue({{"stringValue", "gAAA-_"}}),
                             "The assignments field is not Base64 text"},
                    FailCase{"TruncatedToken", documentWithValue({{"stringValue", "gAAAAAAdwJ6w"}}), "Invalid token"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssignmentsCodec, EncodesTheListAsOneEntryObjectsInStandardBase64)
{
    // A non-ASCII sensor name and a quote inside the athlete id check the JSON escaping and the
    // UTF-8 encoding of the plaintext.
    const QList<AssignmentDto> list{{"B2", "y"}, {QStringLiteral(u"\u00c41"), "a\"b"}};
    const QString text = AssignmentsCodec::encode(list, key, now);
    // AbortOnBase64DecodingErrors with the default alphabet confirms the output is strict standard
    // Base64.
    const auto token = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(token);
    EXPECT_EQ(Fernet(key).decrypt(*token, now), QStringLiteral(u"[{\"B2\":\"y\"},{\"\u00c41\":\"a\\\"b\"}]").toUtf8());
    EXPECT_EQ(AssignmentsCodec::decode(documentWithValue({{"stringValue", text.toStdString()}}), key, now), list);

    const QString empty = AssignmentsCodec::encode({}, key, now);
    // An empty list encodes as "[]", not as an empty plaintext.
    EXPECT_EQ(Fernet(key).decrypt(*QByteArray::fromBase64Encoding(empty.toLatin1()), now), "[]");
    EXPECT_NE(empty, AssignmentsCodec::encode({}, key, now)); // new IV every time
}
