#pragma once

#include <QDateTime>
#include <QString>

// A whole number without decimals ("4"), any other finite number with exactly one ("2.3", "0.0").
QString formatDouble(double value);
// A file size given in kilobytes: above 102.4 as megabytes through formatDouble ("0.1 MB", "2 MB"),
// else the kilobytes in their shortest exact form, always with a fraction ("100.0 KB", "0.9765625 KB").
QString formatFileSize(double kilobytes);
// "MMM dd, yyyy @ HH:mm" (24-hour) or "MMM dd, yyyy @ hh:mm AM" in the app's language.
QString formatDateTime(const QDateTime& dateTime, bool use24HourFormat);
