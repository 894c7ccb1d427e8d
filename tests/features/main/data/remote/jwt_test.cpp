/*
 * Checks Jwt's payload handling: getTokenExpiration reads the exp claim from the middle, base64url
 * part of a dot-separated token and returns it as a local-time QDateTime, and it throws on
 * malformed tokens or unusable exp values. decodeBase64 must restore padding and the URL-safe
 * alphabet before decoding. FakeCloud builds the tokens, so each test controls only the payload
 * JSON. The range test also round-trips each accepted expiry through the store's mapDateTime and
 * mapStringToDateTime, which ties the accepted range to what the store can read back.
 */
#include "features/main/data/local/models/db_date_time.h"
#include "features/main/data/remote/jwt.h"
#include "support/fake_cloud.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Wraps the given JSON text as a token's payload; FakeCloud supplies the header and signature,
// which getTokenExpiration does not need here.
QString tokenWithPayload(const char* payloadJson)
{
    return FakeCloud::makeJwtWithPayload(payloadJson);
}

TEST(Jwt, ExpiryIsTheExpInstantInLocalTime)
{
    const QDateTime expiry = Jwt::getTokenExpiration(tokenWithPayload(R"({"sub":"x","exp":1700000000})"));
    // Comparing in UTC checks the instant whatever the machine's time zone is; the next check pins
    // the returned time spec to local time.
    EXPECT_EQ(expiry.toUTC(), QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
    EXPECT_EQ(expiry.timeSpec(), Qt::LocalTime);
}

TEST(Jwt, BadTokensFailWithTheirErrorTexts)
{
    const QString payload = FakeCloud::base64Url(R"({"exp":1700000000})");
    // Two token shapes fail with fixed texts: a dot count other than two, and a payload whose
    // length leaves remainder 1 when divided by 4, which no base64 padding can repair (5
    // characters here, 5 % 4 = 1).
    const struct {
        const char* name;
        QString token;
        const char* message; // nullptr: any error
    } cases[] = {
        {"one dot", QStringLiteral("head.") + payload, "invalid token"},
        {"three dots", QStringLiteral("head.") + payload + QStringLiteral(".sig.more"), "invalid token"},
        {"no dot", payload, "invalid token"},
        {"payload of 5 characters", QStringLiteral("head.abcde.sig"), "Illegal base64url string!"},
        {"exp as a text", tokenWithPayload(R"({"exp":"1700000000"})"), nullptr},
        {"exp as a fraction", tokenWithPayload(R"({"exp":1700000000.5})"), nullptr},
        {"exp as a whole real", tokenWithPayload(R"({"exp":1700000000.0})"), nullptr},
        {"exp missing", tokenWithPayload(R"({"sub":"x"})"), nullptr},
        {"exp beyond the date range", tokenWithPayload(R"({"exp":99999999999999999})"), nullptr},
        {"payload is a list", tokenWithPayload(R"([1,2])"), nullptr},
        {"payload nested 20,000 deep", tokenWithPayload((std::string(20000, '[') + std::string(20000, ']')).c_str()),
         nullptr},
        {"payload is not JSON", tokenWithPayload("not json"), nullptr},
        {"payload is not UTF-8", QStringLiteral("h.") + FakeCloud::base64Url("{\"a\":\"\xff\xfe\"}") + ".s", nullptr},
        {"payload is not base64", QStringLiteral("h.ab$d.s"), nullptr},
    };
    // Every case must throw, and a case with a message also pins the exact what() text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Jwt::getTokenExpiration(c.token);
            // Reached only when getTokenExpiration returned, so a missing throw fails the case,
            // named through SCOPED_TRACE.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            if (c.message) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
    }
}

// The expiry is stored as a date text with a four-digit year; a token whose expiry could not be
// read back from the store is a bad token, never stored.
TEST(Jwt, ExpiryIsAcceptedOnlyWhereTheStoredDateCanBeReadBack)
{
    const struct {
        const char* name;
        qint64 exp;
        bool accepted;
    } cases[] = {
        {"2024", 1717003600, true},
        {"the last second of the year 9999", 253402300799, true},
        {"the first second of the year 10000", 253402300800, false},
        {"milliseconds instead of seconds (year 56379)", 1717003600000, false},
        {"the first second of the year 1", -62135596800, true},
        {"before the year 1", -62135596801, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString token = FakeCloud::makeJwt(c.exp);
        if (!c.accepted) {
            // A rejected expiry must throw Jwt::JwtError specifically, not just any
            // std::exception.
            EXPECT_THROW(Jwt::getTokenExpiration(token), Jwt::JwtError);
            continue;
        }
        const QDateTime expiry = Jwt::getTokenExpiration(token);
        // An accepted expiry keeps its exact seconds, and turning it into the stored text and back
        // must give an equal QDateTime.
        EXPECT_EQ(expiry.toSecsSinceEpoch(), c.exp);
        EXPECT_EQ(mapStringToDateTime(mapDateTime(expiry)), expiry);
    }
}

TEST(Jwt, DecodeBase64PadsByLength)
{
    const struct {
        QString input;
        QString decoded;
    } cases[] = {
        {QStringLiteral("YWJj"), QStringLiteral("abc")},        // length 4: no padding
        {QStringLiteral("YWJjZA"), QStringLiteral("abcd")},     // 6: "=="
        {QStringLiteral("YWJjZGU"), QStringLiteral("abcde")},   // 7: "="
        {QStringLiteral("Pz8_"), QStringLiteral("???")},        // "_" is "/"
        {QStringLiteral("Pj4-"), QStringLiteral(">>>")},        // "-" is "+"
        {QStringLiteral("w6k"), QString::fromUtf8("\xc3\xa9")}, // UTF-8
    };
    // The cases cover each unpadded length remainder (0, 2 and 3), both URL-safe characters and a
    // multi-byte UTF-8 result, so decodeBase64 must map '-' and '_' and add 4 - length % 4 '='
    // signs when the remainder is not 0: length 6 gives 6 % 4 = 2, so two signs are added.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(Jwt::decodeBase64(c.input), c.decoded);
    }
}

} // namespace
