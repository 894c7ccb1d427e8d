/*
 * Parses the store's update times into whole seconds since the epoch plus nanoseconds and compares
 * them as pairs, first by seconds and then by nanoseconds; text that does not parse makes every
 * comparison false.
 */
#include "features/main/data/remote/document_time.h"

#include <QDateTime>
#include <QRegularExpression>

#include <optional>
#include <utility>

namespace
{

// Seconds since the epoch and nanoseconds.
std::optional<std::pair<qint64, qint64>> parse(const QString& text)
{
    static const QRegularExpression format(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(?:\.(\d{1,9}))?Z$)"));
    const QRegularExpressionMatch match = format.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime seconds = QDateTime::fromString(match.captured(1) + QLatin1Char('Z'), Qt::ISODate);
    // Rejects text of the right shape that is no real date, such as month 13.
    if (!seconds.isValid())
        return std::nullopt;
    // The fraction is padded on the right to nanoseconds: ".123456" gives 123456000, and no
    // fraction gives 0.
    const QString fraction = match.captured(2).leftJustified(9, QLatin1Char('0'));
    return std::pair(seconds.toSecsSinceEpoch(), fraction.toLongLong());
}

} // namespace

bool DocumentTime::isBefore(const QString& earlier, const QString& later)
{
    const auto a = parse(earlier);
    const auto b = parse(later);
    return a && b && *a < *b;
}

bool DocumentTime::isAfter(const QString& time, const QDateTime& moment)
{
    const auto parsed = parse(time);
    const qint64 milliseconds = moment.toMSecsSinceEpoch();
    // 1500 ms becomes (1, 500000000), the same seconds-and-nanoseconds form that parse returns.
    const std::pair<qint64, qint64> other(milliseconds / 1000, milliseconds % 1000 * 1'000'000);
    return parsed && moment.isValid() && *parsed > other;
}

bool DocumentTime::isReadable(const QString& time)
{
    return parse(time).has_value();
}
