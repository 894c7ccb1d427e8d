/*
 * Reads required or optional members of JSON objects, throwing JsonFormatError with a message that
 * names the key and the problem, such as: The key "id" is missing.
 */
#include "features/main/data/remote/json_read.h"

namespace
{

[[noreturn]] void fail(const char* key, const char* problem)
{
    throw JsonFormatError(std::string("The key \"") + key + "\" " + problem);
}

const nlohmann::ordered_json& present(const nlohmann::ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    // nlohmann's find returns end() on a value that is not an object, so such a value reports its
    // key as missing.
    if (found == object.end())
        fail(key, "is missing");
    return *found;
}

} // namespace

namespace JsonRead
{

void requireObject(const nlohmann::ordered_json& value, const char* what)
{
    if (!value.is_object())
        throw JsonFormatError(std::string("Expected an object for ") + what);
}

QString text(const nlohmann::ordered_json& object, const char* key)
{
    const auto& value = present(object, key);
    if (!value.is_string())
        fail(key, "is not a text");
    // QString::fromStdString decodes the stored bytes as UTF-8.
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> optionalText(const nlohmann::ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    // A missing member and a null one are treated alike; any other value that is not text still
    // throws.
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        fail(key, "is not a text");
    return QString::fromStdString(found->get<std::string>());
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

} // namespace JsonRead
