/*
 * Decodes JSON from outside into an ordered_json after a depth pre-scan, then reads it through
 * checked accessors. The throwing readers go through present and fail, so every error is a
 * JsonFormatError whose text names only the key and the problem. member and textMember return
 * nullptr or nullopt instead of throwing. parse runs first, and the readers take its document or a
 * value found inside it.
 */
#include "features/common/utils/json_read.h"

namespace
{

[[noreturn]] void fail(const char* key, const char* problem)
{
    // Example: fail("id", "is missing") throws with the text: The key "id" is missing
    throw JsonFormatError(std::string("The key \"") + key + "\" " + problem);
}

const nlohmann::ordered_json& present(const nlohmann::ordered_json& object, const char* key)
{
    // nlohmann's find returns end() on a value that is not an object, so that case also ends as
    // "is missing".
    const auto found = object.find(key);
    if (found == object.end())
        fail(key, "is missing");
    return *found;
}

QString textOf(const nlohmann::ordered_json& value)
{
    // get_ref throws nlohmann's type_error for a non-string, so each caller checks is_string
    // first; the bytes are read as UTF-8.
    return QString::fromStdString(value.get_ref<const std::string&>());
}

} // namespace

namespace JsonRead
{

bool nestsTooDeep(QByteArrayView text)
{
    // Only brackets outside strings count. With maxDepth 256, the 257th nested '[' returns true
    // without reading the rest.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            // Closers only lower the count and are not matched against openers: this scan judges
            // depth, and the parser judges validity.
            --depth;
        }
    }
    return false;
}

std::optional<nlohmann::ordered_json> parse(QByteArrayView text)
{
    // The scan comes first, so no document deeper than maxDepth is ever built.
    if (nestsTooDeep(text))
        return std::nullopt;
    // With allow_exceptions false and no callback, malformed text yields a discarded value instead
    // of a thrown parse_error.
    auto document = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded())
        return std::nullopt;
    return document;
}

void requireObject(const nlohmann::ordered_json& value, const char* what)
{
    if (!value.is_object())
        throw JsonFormatError(std::string("Expected an object for ") + what);
}

// Example: for {"name": 5} this throws "is not a text"; for {} it throws "is missing".
QString text(const nlohmann::ordered_json& object, const char* key)
{
    const auto& value = present(object, key);
    if (!value.is_string())
        fail(key, "is not a text");
    return textOf(value);
}

std::optional<QString> optionalText(const nlohmann::ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    // A JSON null is read like an absent key, so {"note": null} gives nullopt.
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        fail(key, "is not a text");
    return textOf(*found);
}

const nlohmann::ordered_json& object(const nlohmann::ordered_json& object, const char* key)
{
    const auto& value = present(object, key);
    if (!value.is_object())
        fail(key, "is not an object");
    return value;
}

const nlohmann::ordered_json& list(const nlohmann::ordered_json& object, const char* key)
{
    const auto& value = present(object, key);
    if (!value.is_array())
        fail(key, "is not a list");
    return value;
}

const nlohmann::ordered_json* member(const nlohmann::ordered_json& value, const char* key)
{
    if (!value.is_object())
        return nullptr;
    const auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

// Unlike optionalText, a wrong type gives nullopt instead of throwing: {"a": 3} yields nullopt.
std::optional<QString> textMember(const nlohmann::ordered_json& value, const char* key)
{
    const nlohmann::ordered_json* found = member(value, key);
    if (!found || !found->is_string())
        return std::nullopt;
    return textOf(*found);
}

} // namespace JsonRead
