/*
 * Checks the mapping of sign-in and athlete JSON answers into domain records. fromJson checks the
 * shape, and map converts it, reading the access token's expiry from the JWT only at that point.
 * One builder makes a valid sign-in answer that the cases mutate, so each test changes a single
 * key. Errors must name the offending key and never its value, and the text form hides both
 * tokens.
 */
#include "features/common/utils/json_read.h"
#include "features/main/data/remote/athlete_json.h"
#include "features/main/data/remote/jwt.h"
#include "features/main/data/remote/sign_in_json.h"
#include "support/fake_cloud.h"
#include "support/record_printers.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace
{

// A JWT built with 1700000000; map turns that number of seconds after the Unix epoch into
// accessTokenExpiration.
const QString token = FakeCloud::makeJwt(1700000000);

ordered_json signInAnswer(const ordered_json& username)
{
    ordered_json account = {{"accountId", "acc-1"}};
    // A discarded value drops the username key entirely, while null keeps it as JSON null; the
    // fallback test needs both.
    if (!username.is_discarded())
        account["username"] = username;
    account["firstName"] = "Cora";
    account["lastName"] = "Coach";
    // The second athlete has a null username and an empty last name, so both must map to empty
    // texts.
    return {{"accessToken", token.toStdString()},
            {"refreshToken", "rt-1"},
            {"account", account},
            {"athletes",
             {{{"accountId", "a2"}, {"username", "b@x.io"}, {"firstName", "Ben"}, {"lastName", "Berg"}},
              {{"accountId", "a1"}, {"username", nullptr}, {"firstName", "Ann"}, {"lastName", ""}}}}};
}

TEST(SignInJson, MapsCredentialsUserAndAthletesWithoutTags)
{
    // The account's username wins over the typed email passed to map.
    const SignedInAccount mapped = SignInJson::fromJson(signInAnswer("coach@x.io")).map(QStringLiteral("typed@x.io"));
    EXPECT_EQ(mapped.userCredentials.accessToken, token);
    EXPECT_EQ(mapped.userCredentials.refreshToken, QStringLiteral("rt-1"));
    EXPECT_EQ(mapped.userCredentials.email, QStringLiteral("coach@x.io"));
    // The expected moment is 1700000000 seconds after the Unix epoch in UTC, the value the token
    // was built with.
    EXPECT_EQ(mapped.userCredentials.accessTokenExpiration.toUTC(),
              QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
    EXPECT_EQ(mapped.user, (User{"acc-1", "coach@x.io", "Cora", "Coach"}));
    // Sign-in athletes come without tags, so each maps with an empty tag list, and a null username
    // becomes an empty text.
    EXPECT_EQ(mapped.athletes, (QList<Athlete>{{"a2", "b@x.io", "Ben", "Berg", {}}, {"a1", "", "Ann", "", {}}}));
}

TEST(SignInJson, MissingOrNullUserNameFallsBackToTheGivenEmail)
{
    // Covers both a JSON null username and a missing key. In each, the credentials take the typed
    // email while the user's email stays empty.
    for (const ordered_json& username : {ordered_json(nullptr), ordered_json(ordered_json::value_t::discarded)}) {
        SCOPED_TRACE(username.is_null() ? "null" : "absent");
        const SignedInAccount mapped = SignInJson::fromJson(signInAnswer(username)).map(QStringLiteral("typed@x.io"));
        EXPECT_EQ(mapped.userCredentials.email, QStringLiteral("typed@x.io"));
        EXPECT_EQ(mapped.user.emailAddress, QString());
    }
}

TEST(SignInJson, TextFormHidesTheTokens)
{
    const QString text = SignInJson::fromJson(signInAnswer("c@x.io")).toString();
    EXPECT_FALSE(text.contains(token));
    EXPECT_FALSE(text.contains(QStringLiteral("rt-1")));
    // Both tokens print as *****, and the text opens with them in this order.
    EXPECT_TRUE(text.startsWith(QStringLiteral("SignInJson(accessToken: *****, refreshToken: *****, account: ")));
}

TEST(AthleteJson, MapsTheAthleteWithTagsInOrder)
{
    const ordered_json json = {
        {"account", {{"accountId", "a1"}, {"username", "ann@x.io"}, {"firstName", "Ann"}, {"lastName", "Adams"}}},
        {"tags",
         {{{"tagId", {{"id", "t2"}}}, {"tagName", "Sprint"}}, {{"tagId", {{"id", "t1"}}}, {"tagName", "U18"}}}}};
    // tagId is an object holding id, and the mapped tags keep the answer's order, t2 before t1.
    EXPECT_EQ(AthleteJson::fromJson(json).map(),
              (Athlete{"a1", "ann@x.io", "Ann", "Adams", {Tag{"t2", "Sprint"}, Tag{"t1", "U18"}}}));
}

// Every required key missing or mistyped fails with a text that names the key, never a value.
TEST(RestRecords, ShapeErrorsNameTheKeyButNotTheValue)
{
    const ordered_json goodAthlete = {{"account", {{"accountId", "a1"}, {"firstName", "Ann"}, {"lastName", "Adams"}}},
                                      {"tags", {{{"tagId", {{"id", "t1"}}}, {"tagName", "U18"}}}}};
    const struct {
        const char* name;
        // Each lambda reads a copy that differs from a valid answer in one key, and it must throw
        // JsonFormatError.
        std::function<void()> read;
        const char* key;
    } cases[] = {
        {"sign-in without accessToken",
         [] {
             auto j = signInAnswer("u");
             j.erase("accessToken");
             SignInJson::fromJson(j);
         },
         "accessToken"},
        {"refreshToken as a number",
         [] {
             auto j = signInAnswer("u");
             j["refreshToken"] = 42;
             SignInJson::fromJson(j);
         },
         "refreshToken"},
        {"account as a list",
         [] {
             auto j = signInAnswer("u");
             j["account"] = ordered_json::array();
             SignInJson::fromJson(j);
         },
         "account"},
        {"athletes as an object",
         [] {
             auto j = signInAnswer("u");
             j["athletes"] = ordered_json::object();
             SignInJson::fromJson(j);
         },
         "athletes"},
        {"username as a number",
         [] {
             // signInAnswer(7) stores the number 7 as the account's username.
             auto j = signInAnswer(7);
             SignInJson::fromJson(j);
         },
         "username"},
        {"athlete without firstName",
         [&] {
             auto j = goodAthlete;
             j["account"].erase("firstName");
             AthleteJson::fromJson(j);
         },
         "firstName"},
        {"athlete without tags",
         [&] {
             auto j = goodAthlete;
             j.erase("tags");
             AthleteJson::fromJson(j);
         },
         "tags"},
        {"tag id as a number",
         [&] {
             auto j = goodAthlete;
             j["tags"][0]["tagId"]["id"] = 5;
             AthleteJson::fromJson(j);
         },
         "id"},
        {"tagId as a text",
         [&] {
             auto j = goodAthlete;
             j["tags"][0]["tagId"] = "t1";
             AthleteJson::fromJson(j);
         },
         "tagId"},
        {"tagName missing",
         [&] {
             auto j = goodAthlete;
             j["tags"][0].erase("tagName");
             AthleteJson::fromJson(j);
         },
         "tagName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.read();
            // Reached only when read did not throw.
            ADD_FAILURE() << "no error";
        } catch (const JsonFormatError& error) {
            const std::string text = error.what();
            // The key must appear in double quotes. rt-1 and 42 are values in the answers, so
            // neither may leak into the text.
            EXPECT_NE(text.find(std::string("\"") + c.key + "\""), std::string::npos) << text;
            EXPECT_EQ(text.find("rt-1"), std::string::npos);
            EXPECT_EQ(text.find("42"), std::string::npos);
        }
    }
}

TEST(SignInJson, UnreadableTokenExpiryFailsTheMapping)
{
    auto json = signInAnswer("u");
    // fromJson accepts any string as the token. Reading its expiry is deferred to map, which
    // throws Jwt::JwtError.
    json["accessToken"] = "not-a-jwt";
    const SignInJson record = SignInJson::fromJson(json);
    EXPECT_THROW(record.map(QStringLiteral("e@x.io")), Jwt::JwtError);
}

} // namespace
