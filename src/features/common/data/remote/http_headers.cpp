/*
 * Implements the header list as a linear scan over its ordered fields, comparing names without
 * regard to letter case. value and contains stop at the first match, set keeps the first match's
 * position, and remove drops every match.
 */
#include "features/common/data/remote/http_headers.h"

namespace
{

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QByteArray HttpHeaders::value(const QByteArray& name) const
{
    for (const Field& field : fields_) {
        if (sameName(field.first, name))
            return field.second;
    }
    return {};
}

bool HttpHeaders::contains(const QByteArray& name) const
{
    for (const Field& field : fields_) {
        if (sameName(field.first, name))
            return true;
    }
    return false;
}

void HttpHeaders::set(const QByteArray& name, const QByteArray& value)
{
    for (qsizetype i = 0; i < fields_.size(); ++i) {
        // Overwrites the first match in place, keeping its spelling of the name, and erases later
        // duplicates. For example, [A:1, a:2] after set("a", "3") is [A:3].
        if (sameName(fields_[i].first, name)) {
            fields_[i].second = value;
            fields_.erase(std::remove_if(fields_.begin() + i + 1, fields_.end(),
                                         [&](const Field& field) { return sameName(field.first, name); }),
                          fields_.end());
            return;
        }
    }
    // With no match, the field is added at the end.
    fields_.append({name, value});
}

void HttpHeaders::remove(const QByteArray& name)
{
    fields_.removeIf([&](const Field& field) { return sameName(field.first, name); });
}
