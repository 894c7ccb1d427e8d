/*
 * Derives a sensor's name from its product string: trims it, cuts the prefix's first occurrence,
 * and keeps only ASCII digits and upper-cased ASCII letters.
 */
#include "features/main/data/utils/sanitize_sensor_name.h"

QString sanitizeSensorName(const QString& productName)
{
    QString text = productName.trimmed();
    const qsizetype prefix = text.indexOf(QLatin1StringView("Tavrick_"));
    if (prefix >= 0)
        text.remove(prefix, 8);
    QString result;
    result.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        // Lower-case ASCII is shifted to upper case. Every other character, non-ASCII letters
        // included, is dropped.
        if ((u >= u'a' && u <= u'z'))
            result += QChar(u - u'a' + u'A');
        else if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            result += c;
    }
    return result;
}
