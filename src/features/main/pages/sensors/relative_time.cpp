/*
 * Turns the time from a moment to now into an English phrase using thresholds on seconds, minutes,
 * hours and days, then wraps it in the "ago" text.
 */
#include "features/main/pages/sensors/relative_time.h"

#include "app/own_texts.h"

#include <cmath>

namespace
{

// The number of a phrase: the nearest whole number, halves away from zero.
QString counted(double value, const Text1& unit)
{
    return unit(QString::number(static_cast<qint64>(std::round(value))));
}

QString phrase(double seconds)
{
    const double minutes = seconds / 60;
    const double hours = minutes / 60;
    const double days = hours / 24;
    // For example, 100 seconds is 1.67 minutes, shown as 2 minutes; 200 days gives 200 / 30 =
    // 6.67, shown as 7 months. Months count as 30 days and years as 365.
    if (seconds < 45)
        return OwnTexts::aMoment();
    if (seconds < 90)
        return OwnTexts::aMinute();
    if (minutes < 45)
        return counted(minutes, OwnTexts::minutes);
    if (minutes < 90)
        return OwnTexts::aboutAnHour();
    if (hours < 24)
        return counted(hours, OwnTexts::hours);
    if (hours < 48)
        return OwnTexts::aDay();
    if (days < 30)
        return counted(days, OwnTexts::days);
    if (days < 60)
        return OwnTexts::aboutAMonth();
    if (days < 365)
        return counted(days / 30, OwnTexts::months);
    if (days / 365 < 2)
        return OwnTexts::aboutAYear();
    return counted(days / 365, OwnTexts::years);
}

} // namespace

QString timeAgo(const QDateTime& moment, const QDateTime& now)
{
    // A moment after now gives a negative span, which is clamped to zero and so reads as a moment
    // ago.
    const double seconds = static_cast<double>(moment.msecsTo(now)) / 1000.0;
    return OwnTexts::ago(phrase(std::max(seconds, 0.0)));
}
