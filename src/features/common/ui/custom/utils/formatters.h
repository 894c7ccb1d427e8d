#pragma once

#include <QDateTime>
#include <QString>

// A whole number without decimals ("4"), any other finite number with exactly one ("2.3", "0.0").
QString formatDouble(double value);
// "MMM dd, yyyy @ HH:mm" (24-hour) or "MMM dd, yyyy @ hh:mm AM" in the app's language.
QString formatDateTime(const QDateTime& dateTime, bool use24HourFormat);
