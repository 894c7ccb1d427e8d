#pragma once

#include <QDateTime>
#include <QString>

// The stored date text: the moment in UTC as "yyyy-MM-ddTHH:mm:ss", without fraction or zone.
// 2024-03-05 15:07:09.120 at UTC+1 -> "2024-03-05T14:07:09".
QString mapDateTime(const QDateTime& dateTime);
// Reads a date text as a UTC moment and returns it in local time; characters after the seconds
// are ignored. Throws DbFormatError when the text is off the pattern.
QDateTime mapStringToDateTime(const QString& text);
