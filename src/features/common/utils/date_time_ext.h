#pragma once

#include <QDateTime>

class Clock;

// The same local wall-clock time `days` calendar days later (not a multiple of 24 h across a
// daylight-saving change); a day past the month's end rolls into the next month.
QDateTime plusDays(const QDateTime& dateTime, int days);
// True when `moment` lies strictly before the clock's present.
bool isBeforeNow(const QDateTime& moment, const Clock& clock);
