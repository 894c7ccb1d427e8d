/*
 * Checks how secrets are masked in three forms, and how error details are written as text.
 * SecretMask::masked is run over parsed JSON and over HTTP headers, SecretMask::maskedText over
 * free text, and ErrorDetails::textForm over JSON. The JSON cases run as a parameterized suite
 * built from a table, and each case is named after its description. The other checks loop over
 * inline tables. Each result is compared with an exact string, so key order and spacing matter.
 */
#include "features/common/data/remote/error_details.h"
#include "features/common/data/remote/secret_mask.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace
{

// One row of the JSON suite: a readable name, the JSON text fed in, and the exact dump() text
// expected back.
struct MaskCase {
    const char* name;
    const char* input;
    const char* expected;
    // gtest uses this to print a failing parameter as its name rather than as raw bytes.
    friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
};

// Keys match in any letter case and at any depth inside objects and arrays. A value of any type
// becomes the string "*****". Keys that only contain a secret word are kept. JSON held inside a
// string value goes through the text rule, so its mask has no quotes.
const MaskCase maskCases[] = {
    {"top level password, e-mail kept", R"({"email":"a@b.c","password":"pw1"})",
     R"({"email":"a@b.c","password":"*****"})"},
    {"both tokens", R"({"accessToken":"at","refreshToken":"rt","account":{"accountId":"1"}})",
     R"({"accessToken":"*****","refreshToken":"*****","account":{"accountId":"1"}})"},
    {"nested object", R"({"data":{"user":{"accessToken":"at","name":"x"}}})",
     R"({"data":{"user":{"accessToken":"*****","name":"x"}}})"},
    {"objects inside a list", R"([{"refreshToken":"rt"},{"other":"v"}])",
     R"([{"refreshToken":"*****"},{"other":"v"}])"},
    {"any letter case", R"({"PASSWORD":"p","AccessTOKEN":"a","refreshtoken":"r"})",
     R"({"PASSWORD":"*****","AccessTOKEN":"*****","refreshtoken":"*****"})"},
    {"value of another type", R"({"password":12345,"accessToken":{"v":"x"}})",
     R"({"password":"*****","accessToken":"*****"})"},
    {"similar keys stay", R"({"passwordHint":"h","tokenType":"Bearer"})",
     R"({"passwordHint":"h","tokenType":"Bearer"})"},
    {"JSON held in a text value", R"({"raw":"{\"password\": \"pw\"}"})", R"({"raw":"{\"password\": *****}"})"},
};

class SecretMaskJson : public testing::TestWithParam<MaskCase>
{
};

TEST_P(SecretMaskJson, MasksSecretFieldsAtAnyDepth)
{
    // ordered_json keeps the input's key order, and dump() with no indent writes no spaces, so the
    // result can be compared with the expected row as a string.
    const auto masked = SecretMask::masked(ordered_json::parse(GetParam().input));
    EXPECT_EQ(masked.dump(), GetParam().expected);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// For example, "top level password, e-mail kept" becomes "top_level_password__e_mail_kept".
INSTANTIATE_TEST_SUITE_P(Cases, SecretMaskJson, testing::ValuesIn(maskCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

TEST(SecretMask, MasksSecretFieldsInPlainText)
{
    // In text, the value after a secret key is masked up to the next delimiter, and any quotes
    // around it are dropped. "Wrong password." has no value after the key, so it is kept. In
    // addresses, only whole signature and credential query parameter names are masked, in any
    // letter case. The mask stops at '&', a space or '#', and names such as "signatures" or
    // "design" are kept.
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {R"({"accessToken": "abc.def.ghi", "x": 1})", R"({"accessToken": *****, "x": 1})"},
        {R"('refreshToken':'r1')", R"('refreshToken':*****)"},
        {"{email: a@b.c, password: hunter2}", "{email: a@b.c, password: *****}"},
        {"password=hunter2&user=x", "password=*****&user=x"},
        {"Wrong password.", "Wrong password."},
        // Signed addresses: signature and credential query values, whatever their letter case.
        {"https://s.example/b/f?sv=1&sig=a%2Bb&se=2", "https://s.example/b/f?sv=1&sig=*****&se=2"},
        {"PUT https://s3.example/f?X-Amz-Credential=AK%2F1&X-Amz-Signature=ff00 x",
         "PUT https://s3.example/f?X-Amz-Credential=*****&X-Amz-Signature=***** x"},
        {"{url: https://g.example/f?x-goog-signature=ab#frag}",
         "{url: https://g.example/f?x-goog-signature=*****#frag}"},
        {"https://a.example/f?design=1&signatures=2&key=3", "https://a.example/f?design=1&signatures=2&key=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(SecretMask::maskedText(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}

TEST(SecretMask, MasksSecretHeadersIgnoringCase)
{
    // Header names match in any letter case, and two headers whose names differ only in case are
    // each masked. The header order and the other entries must come back unchanged.
    const HttpHeaders headers{{"Authorization", "Bearer at"},
                              {"authorization", "Bearer b"},
                              {"Cookie", "s=1"},
                              {"set-cookie", "s=2"},
                              {"content-type", "application/json"}};
    const HttpHeaders expected{{"Authorization", "*****"},
                               {"authorization", "*****"},
                               {"Cookie", "*****"},
                               {"set-cookie", "*****"},
                               {"content-type", "application/json"}};
    EXPECT_EQ(SecretMask::masked(headers), expected);
}

TEST(ErrorDetailsTextForm, RendersValuesLikeTheRecordsTextForms)
{
    // textForm writes keys and strings without quotes and separates items with ": " and ", ". A
    // number keeps its written form, so 2.0 stays distinct from 2. null and {} stay as they are.
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {"null", "null"},
        {R"({"email":"a@b.c","n":1})", "{email: a@b.c, n: 1}"},
        {R"({"a":{"b":[1,2.0,2.5,true,null]}})", "{a: {b: [1, 2.0, 2.5, true, null]}}"},
        {R"(["x","y"])", "[x, y]"},
        {R"({})", "{}"},
        {R"("plain")", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ErrorDetails::textForm(ordered_json::parse(c.json)), QString::fromUtf8(c.expected));
    }
}

} // namespace
