#include "features/main/data/local/box/box_key.h"

#include <algorithm>

std::strong_ordering BoxKey::operator<=>(const BoxKey& other) const
{
    if (isInteger() != other.isInteger())
        return isInteger() ? std::strong_ordering::less : std::strong_ordering::greater;
    if (isInteger())
        return toInteger() <=> other.toInteger();
    const QString& a = toText();
    const QString& b = other.toText();
    return std::lexicographical_compare_three_way(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

QString BoxKey::toString() const
{
    return isInteger() ? QString::number(toInteger()) : toText();
}

size_t qHash(const BoxKey& key, size_t seed)
{
    return key.isInteger() ? qHashMulti(seed, 0, key.toInteger()) : qHashMulti(seed, 1, key.toText());
}
