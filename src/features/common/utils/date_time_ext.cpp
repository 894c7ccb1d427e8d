/*
 * Calendar-day arithmetic on local time, and a comparison against an injected clock.
 */
#include "features/common/utils/date_time_ext.h"

#include "services/generic/clock.h"

QDateTime plusDays(const QDateTime& dateTime, int days)
{
    // A UTC input comes back as local time.
    const QDateTime local = dateTime.toLocalTime();
    return QDateTime(local.date().addDays(days), local.time(), Qt::LocalTime);
}

bool isBeforeNow(const QDateTime& moment, const Clock& clock)
{
    return moment < clock.now();
}
