/*
 * Formats numbers, file sizes and date-times for display.
 */
#include "features/common/ui/custom/utils/formatters.h"

#include "app/own_texts.h"
#include "features/common/utils/text_form.h"

#include <QLocale>

#include <cmath>

QString formatDouble(double value)
{
    // Whole values print without decimals: 4.0 gives "4".
    if (value == std::trunc(value))
        return QString::number(static_cast<long long>(value));
    // Halves round away from zero (2.25 -> 2.3).
    return QString::number(std::round(value * 10.0) / 10.0, 'f', 1);
}

QString formatFileSize(double kilobytes)
{
    // The 102.4 KB threshold is 0.1 MB. For example, 2048 KB becomes 2 MB and prints "2" through
    // `formatDouble`.
    if (kilobytes > 102.4)
        return OwnTexts::megabytes(formatDouble(kilobytes / 1024));
    // The records' text form of a real is exactly this shortest form.
    return OwnTexts::kilobytes(TextForm::of(kilobytes));
}

QString formatDateTime(const QDateTime& dateTime, bool use24HourFormat)
{
    // The English locale fixes the month names regardless of the system locale.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(dateTime, use24HourFormat ? QStringLiteral("MMM dd, yyyy @ HH:mm")
                                                      : QStringLiteral("MMM dd, yyyy @ hh:mm AP"));
}
