#pragma once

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

// Typed reads of required and optional keys of a decoded JSON object; each throws JsonFormatError.
namespace JsonRead
{

// `value` itself must be an object; `what` names it in the error ("account").
void requireObject(const nlohmann::ordered_json& value, const char* what);
QString text(const nlohmann::ordered_json& object, const char* key);
// Absent or null gives nullopt; any other type than a text is an error.
std::optional<QString> optionalText(const nlohmann::ordered_json& object, const char* key);
const nlohmann::ordered_json& object(const nlohmann::ordered_json& object, const char* key);
const nlohmann::ordered_json& list(const nlohmann::ordered_json& object, const char* key);

} // namespace JsonRead
