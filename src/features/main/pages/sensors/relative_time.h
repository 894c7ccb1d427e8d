#pragma once

#include <QDateTime>
#include <QString>

// English relative time of `moment` seen from `now`, for the sensor cards: "a moment ago",
// "5 minutes ago", "about an hour ago", "2 days ago", "about a year ago". A moment in the future
// counts as "a moment ago".
QString timeAgo(const QDateTime& moment, const QDateTime& now);
