/*
 * Checks the guarded JSON helpers. JsonRead::parse must refuse invalid text and anything nested
 * past JsonRead::maxDepth. JsonRead::nestsTooDeep must measure nesting from the raw bytes without
 * counting brackets inside strings. The member lookups must give a value only for the exact shape
 * asked for, and none for every other shape. Each table row runs under SCOPED_TRACE so a failure
 * names its case.
 */
#include "features/common/utils/json_read.h"

#include <gtest/gtest.h>

namespace
{

// Wraps inside in levels pairs of brackets: nested(2, "1") gives "[[1]]", and the default gives
// empty innermost lists.
QByteArray nested(int levels, const QByteArray& inside = {})
{
    return QByteArray(levels, '[') + inside + QByteArray(levels, ']');
}

TEST(JsonRead, ParseRefusesWhatIsNotJsonOrNestsDeeperThanTheLimit)
{
    // parses and tooDeep are separate: "{not json" fails to parse but is not too deep, so the
    // depth scan judges nesting alone, not validity. The 100,000 unclosed brackets must be refused
    // without being matched.
    const struct {
        const char* name;
        QByteArray text;
        bool parses;
        bool tooDeep;
    } cases[] = {
        {"object", R"({"a": [1, {"b": null}]})", true, false},
        {"nested to the limit", nested(JsonRead::maxDepth), true, false},
        {"objects and lists to the limit",
         QByteArray("{\"k\":").repeated(JsonRead::maxDepth / 2) + nested(JsonRead::maxDepth / 2) +
             QByteArray("}").repeated(JsonRead::maxDepth / 2),
         true, false},
        {"one level deeper", nested(JsonRead::maxDepth + 1), false, true},
        {"20,000 levels", nested(20000), false, true},
        {"100,000 levels, never closed", QByteArray(100000, '['), false, true},
        {"brackets inside a text do not count", "[\"" + QByteArray(1000, '[') + "\"]", true, false},
        {"an escaped quote does not end the text", "[\"\\\"" + QByteArray(1000, '{') + "\"]", true, false},
        {"not JSON", "{not json", false, false},
        {"empty", "", false, false},
        {"invalid UTF-8 in a text", "[\"\xff\"]", false, false},
    };
    // Both checks run on every text: a text at exactly maxDepth must parse, and one level more
    // must fail both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<nlohmann::ordered_json> document = JsonRead::parse(c.text);
        EXPECT_EQ(document.has_value(), c.parses);
        EXPECT_EQ(JsonRead::nestsTooDeep(c.text), c.tooDeep);
    }
}

// The checked reads of optional keys never throw and never read past what is there: every
// shape of the document store's error answer ({"error":{}} among them) gives a value or none.
TEST(JsonRead, MemberReadsGiveNoneForEveryOtherShape)
{
    using nlohmann::ordered_json;
    // Each shape is built as a value directly, so only the lookups are under test, not parsing.
    const struct {
        const char* name;
        ordered_json value;
        std::optional<QString> status;
    } cases[] = {
        {"with status", {{"error", {{"code", 404}, {"status", "NOT_FOUND"}}}}, QStringLiteral("NOT_FOUND")},
        {"empty error object", {{"error", ordered_json::object()}}, std::nullopt},
        {"other keys only", {{"error", {{"code", 404}, {"message", "gone"}}}}, std::nullopt},
        {"status is a number", {{"error", {{"status", 404}}}}, std::nullopt},
        {"status is null", {{"error", {{"status", nullptr}}}}, std::nullopt},
        {"error is a text", {{"error", "NOT_FOUND"}}, std::nullopt},
        {"error is a list", {{"error", {1, 2}}}, std::nullopt},
        {"no error", ordered_json::object(), std::nullopt},
        {"a list", ordered_json::array({1}), std::nullopt},
        {"a number", 5, std::nullopt},
        {"null", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // member gives a pointer, or null when the key is absent or the value is not an object
        // (the list, number and null cases).
        const ordered_json* error = JsonRead::member(c.value, "error");
        // textMember gives a text only when the member holds a string; a number, null or missing
        // status gives none.
        EXPECT_EQ(error ? JsonRead::textMember(*error, "status") : std::nullopt, c.status);
    }
}

} // namespace
