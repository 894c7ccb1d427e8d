/*
 * Renders the fixed value kinds; the header's templates build optionals, lists and records on top
 * of these.
 */
#include "features/common/utils/text_form.h"

#include <QLocale>

#include <cmath>

namespace TextForm
{

QString of(const QString& value)
{
    return value;
}
QString of(const char* value)
{
    return QString::fromUtf8(value);
}
QString of(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString of(double value)
{
    // Finite whole values print as "3.0" or "-42.0"; others, like 2.5 or NaN, take the shortest
    // form that reads back equal.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString of(const QDateTime& value)
{
    // UTC times keep their clock time plus "Z"; any other spec is shown as local time.
    if (value.timeSpec() == Qt::UTC)
        return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z');
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace TextForm
