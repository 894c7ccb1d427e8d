/*
 * Writes moments as fixed-width UTC texts and parses them back by character position, throwing
 * DbFormatError for any text that does not fit the pattern.
 */
#include "features/main/data/local/models/db_date_time.h"

#include "features/main/data/local/models/db_format_error.h"

#include <QTimeZone>

namespace
{

// Parses `count` characters starting at `from` as a decimal number; callers ask for at most four
// digits, so the int cannot overflow. Any non-digit, including a sign, throws.
int digits(const QString& text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            throw DbFormatError("Invalid date format " + text.toStdString());
        value = value * 10 + (c - u'0');
    }
    return value;
}

void expect(const QString& text, qsizetype at, char16_t separator)
{
    if (text[at].unicode() != separator)
        throw DbFormatError("Invalid date format " + text.toStdString());
}

} // namespace

QString mapDateTime(const QDateTime& dateTime)
{
    // The moment is converted to UTC before formatting and its milliseconds are dropped, so a
    // local 09:30:15.750 comes back from mapStringToDateTime as 09:30:15.000 in the same zone.
    const QDateTime utc = dateTime.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(), date.day(), time.hour(),
                             time.minute(), time.second());
}

QDateTime mapStringToDateTime(const QString& text)
{
    // Nineteen characters cover every position checked below (0 to 18), so the indexing stays in
    // range; a trailing fraction or zone passes and is ignored.
    if (text.size() < 19)
        throw DbFormatError("Invalid date format " + text.toStdString());
    expect(text, 4, u'-');
    expect(text, 7, u'-');
    expect(text, 10, u'T');
    expect(text, 13, u':');
    expect(text, 16, u':');
    const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    const QTime time(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2));
    // The separator and digit checks alone would admit month 13 or hour 25; QDate and QTime reject
    // those.
    if (!date.isValid() || !time.isValid())
        throw DbFormatError("Invalid date format " + text.toStdString());
    return QDateTime(date, time, QTimeZone::utc()).toLocalTime();
}
