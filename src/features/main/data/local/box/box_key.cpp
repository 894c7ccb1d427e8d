/*
 * Orders, prints and hashes BoxKey. Every integer key sorts before every text key. Integers
 * compare by value and texts by UTF-16 code units.
 */
#include "features/main/data/local/box/box_key.h"

std::strong_ordering BoxKey::operator<=>(const BoxKey& other) const
{
    if (isInteger() != other.isInteger())
        return isInteger() ? std::strong_ordering::less : std::strong_ordering::greater;
    if (isInteger())
        return toInteger() <=> other.toInteger();
    // QStringView compares UTF-16 code units, so a surrogate pair sorts below U+E000..U+FFFF.
    const int order = QStringView(toText()).compare(QStringView(other.toText()));
    if (order == 0)
        return std::strong_ordering::equal;
    return order < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
}

QString BoxKey::toString() const
{
    return isInteger() ? QString::number(toInteger()) : toText();
}

size_t qHash(const BoxKey& key, size_t seed)
{
    // The leading 0 or 1 keeps the integer 5 and the text "5" hashing as different keys, matching
    // operator== on the variant.
    return key.isInteger() ? qHashMulti(seed, 0, key.toInteger()) : qHashMulti(seed, 1, key.toText());
}
