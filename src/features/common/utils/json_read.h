#pragma once

#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

// A decoded answer that does not have the expected shape. The text names the key, never a value.
class JsonFormatError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The one way JSON from outside (a server's answer, a token, a cached file) is decoded and read:
// a parse that refuses deep nesting, and reads that check every key and type before use.
namespace JsonRead
{

// Deeper documents are refused: whatever walks a document (copies, masking, text forms) recurses
// once per level, and no answer of the services nests more than a handful.
constexpr int maxDepth = 256;

// The document; nullopt when the text is not JSON or nests deeper than maxDepth.
//   parse("{\"a\": [1]}") -> {"a": [1]};  parse("[[[...300 levels...]]]") -> nullopt
std::optional<nlohmann::ordered_json> parse(QByteArrayView text);
// True when the text opens more than maxDepth lists and objects inside each other (strings are
// skipped); a linear scan that never recurses, valid JSON or not.
bool nestsTooDeep(QByteArrayView text);

// Reads that throw JsonFormatError. `value` itself must be an object; `what` names it ("account").
void requireObject(const nlohmann::ordered_json& value, const char* what);
QString text(const nlohmann::ordered_json& object, const char* key);
// Absent or null gives nullopt; any other type than a text is an error.
std::optional<QString> optionalText(const nlohmann::ordered_json& object, const char* key);
const nlohmann::ordered_json& object(const nlohmann::ordered_json& object, const char* key);
const nlohmann::ordered_json& list(const nlohmann::ordered_json& object, const char* key);

// Reads of keys an answer may or may not have; they never throw.
// The value under `key` when `value` is an object that has the key, else nullptr.
const nlohmann::ordered_json* member(const nlohmann::ordered_json& value, const char* key);
// The text under `key` when `value` is an object whose `key` holds a text, else nullopt.
std::optional<QString> textMember(const nlohmann::ordered_json& value, const char* key);

} // namespace JsonRead
