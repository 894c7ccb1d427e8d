#pragma once

#include <QDateTime>
#include <QString>

// The document store's update times in order. An update time is RFC 3339 in UTC with up to nine
// fraction digits: "2024-03-05T14:07:00.123456Z".
namespace DocumentTime
{

// True when both texts are update times and `earlier` lies before `later`; false when either is
// not one (such as "" for a document that did not exist), since then nothing is known.
bool isBefore(const QString& earlier, const QString& later);
// True when `time` is an update time later than `moment`.
bool isAfter(const QString& time, const QDateTime& moment);
bool isReadable(const QString& time);

} // namespace DocumentTime
