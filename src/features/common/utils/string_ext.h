#pragma once

#include <QString>

#include <optional>

// Both texts lower-cased, then a plain substring test; an empty `part` is in every text.
bool containsIgnoreCase(const QString& text, const QString& part);
// Present and, trimmed of white space at both ends, not empty.
bool isNotBlank(const std::optional<QString>& text);
bool isBlank(const std::optional<QString>& text);
