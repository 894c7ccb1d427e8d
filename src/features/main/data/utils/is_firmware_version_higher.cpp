/*
 * Compares version strings by turning each into three signed 64-bit numbers and comparing the
 * arrays major first. Each part is parsed strictly, and a part that cannot be read becomes 0
 * rather than failing the comparison.
 */
#include "features/main/data/utils/is_firmware_version_higher.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <limits>

namespace
{

// A character that is not a digit, or whose value is not below `base`, gives -1. For example, 'a'
// in base 10 gives -1.
int digitValue(char16_t c, int base)
{
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    return value < base ? value : -1;
}

// Optional white space, optional sign, then decimal digits or "0x" and hex digits; else 0.
int64_t parsePart(const QString& raw)
{
    const QString text = raw.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int base = 10;
    // Only a lower-case "0x" switches to hex. "0X1" stays decimal, hits 'X' as a bad digit and
    // gives 0.
    if (text.mid(i, 2) == QLatin1StringView("0x")) {
        base = 16;
        i += 2;
    }
    // An empty part, a lone sign or a bare "0x" gives 0.
    if (i >= text.size())
        return 0;
    // Accumulate as a negative number so that the most negative 64-bit value still fits.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i].unicode(), base);
        if (digit < 0)
            return 0;
        // For "-9223372036854775808", the value reaches INT64_MIN and is returned as is. Without
        // the sign, the same digits give 0 because negating INT64_MIN would overflow.
        if (__builtin_mul_overflow(value, base, &value) || __builtin_sub_overflow(value, digit, &value))
            return 0;
    }
    if (negative)
        return value;
    return value == std::numeric_limits<int64_t>::min() ? 0 : -value;
}

std::array<int64_t, 3> parseVersion(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    std::array<int64_t, 3> numbers{};
    for (qsizetype i = 0; i < 3 && i < parts.size(); ++i)
        numbers[static_cast<size_t>(i)] = parsePart(parts[i]);
    return numbers;
}

} // namespace

bool isFirmwareVersionHigher(const QString& first, const QString& second)
{
    // std::array's > compares element by element: {0,16,1} > {0,9,7} because 16 > 9.
    return parseVersion(first) > parseVersion(second);
}
