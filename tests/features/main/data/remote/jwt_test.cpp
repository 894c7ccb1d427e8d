#include "features/main/data/remote/jwt.h"
#include "support/fake_cloud.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

QString tokenWithPayload(const char* payloadJson)
{
    return FakeCloud::makeJwtWithPayload(payloadJson);
}

TEST(Jwt, ExpiryIsTheExpInstantInLocalTime)
{
    const QDateTime expiry = Jwt::getTokenExpiration(tokenWithPayload(R"({"sub":"x","exp":1700000000})"));
    EXPECT_EQ(expiry.toUTC(), QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
    EXPECT_EQ(expiry.timeSpec(), Qt::LocalTime);
}

TEST(Jwt, BadTokensFailWithTheirErrorTexts)
{
    const QString payload = FakeCloud::base64Url(R"({"exp":1700000000})");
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
        {"payload is not JSON", tokenWithPayload("not json"), nullptr},
        {"payload is not UTF-8", QStringLiteral("h.") + FakeCloud::base64Url("{\"a\":\"\xff\xfe\"}") + ".s", nullptr},
        {"payload is not base64", QStringLiteral("h.ab$d.s"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Jwt::getTokenExpiration(c.token);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            if (c.message) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(Jwt::decodeBase64(c.input), c.decoded);
    }
}

} // namespace
