#include "features/main/pages/sensors/relative_time.h"

#include <cmath>

namespace
{

// The number of a phrase: the nearest whole number, halves away from zero.
QString counted(double value, const char* unit)
{
    return QString::number(static_cast<qint64>(std::round(value))) + QLatin1Char(' ') + QLatin1String(unit);
}

QString phrase(double seconds)
{
    const double minutes = seconds / 60;
    const double hours = minutes / 60;
    const double days = hours / 24;
    if (seconds < 45)
        return QStringLiteral("a moment");
    if (seconds < 90)
        return QStringLiteral("a minute");
    if (minutes < 45)
        return counted(minutes, "minutes");
    if (minutes < 90)
        return QStringLiteral("about an hour");
    if (hours < 24)
        return counted(hours, "hours");
    if (hours < 48)
        return QStringLiteral("a day");
    if (days < 30)
        return counted(days, "days");
    if (days < 60)
        return QStringLiteral("about a month");
    if (days < 365)
        return counted(days / 30, "months");
    if (days / 365 < 2)
        return QStringLiteral("about a year");
    return counted(days / 365, "years");
}

} // namespace

QString timeAgo(const QDateTime& moment, const QDateTime& now)
{
    const double seconds = static_cast<double>(moment.msecsTo(now)) / 1000.0;
    return phrase(std::max(seconds, 0.0)) + QStringLiteral(" ago");
}
