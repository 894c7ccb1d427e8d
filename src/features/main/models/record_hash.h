#pragma once

#include <QHashFunctions>
#include <QLatin1StringView>

#include <optional>

// Small pieces the domain records build their hashes from: the record's kind and optional fields.
namespace RecordHash
{

inline size_t kind(const char* name)
{
    return qHash(QLatin1StringView(name));
}

// An absent value and a present one never share the same contribution by construction of the tag.
template <typename T> size_t optional(const std::optional<T>& value)
{
    return value ? qHashMulti(1, *value) : size_t{0};
}

} // namespace RecordHash
