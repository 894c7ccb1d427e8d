/*
 * Null-tolerant text checks, where nullopt or only white space counts as blank.
 */
#include "features/common/utils/string_ext.h"

bool containsIgnoreCase(const QString& text, const QString& part)
{
    return text.toLower().contains(part.toLower());
}

bool isNotBlank(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

bool isBlank(const std::optional<QString>& text)
{
    return !isNotBlank(text);
}
