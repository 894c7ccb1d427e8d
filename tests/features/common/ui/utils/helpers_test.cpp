/*
 * Table-driven checks of standalone helpers: date arithmetic against a clock, splitting file
 * paths, text search and blankness, email validation, number and date formatting, and the text
 * form used to print records. Each table row pairs an input with the output the helper must give,
 * and `SCOPED_TRACE` or a streamed message names the failing row.
 */
#include "features/common/ui/custom/utils/formatters.h"
#include "features/common/utils/date_time_ext.h"
#include "features/common/utils/file_ext.h"
#include "features/common/utils/string_ext.h"
#include "features/common/utils/text_form.h"
#include "features/common/utils/validators.h"
#include "support/fake_clock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DateTimeExt, PlusDaysKeepsTheWallClockTimeAcrossMonthsYearsAndDst)
{
    const struct {
        QDateTime from;
        QDateTime expected;
    } rows[] = {
        {QDateTime(QDate(2024, 1, 30), QTime(23, 15)), QDateTime(QDate(2024, 2, 1), QTime(23, 15))},
        {QDateTime(QDate(2023, 12, 31), QTime(8, 0, 1, 999)), QDateTime(QDate(2024, 1, 2), QTime(8, 0, 1, 999))},
        {QDateTime(QDate(2024, 2, 28), QTime(12, 0)), QDateTime(QDate(2024, 3, 1), QTime(12, 0))},
    };
    // The rows cross a month end, a year end and a leap day, and milliseconds survive.
    for (const auto& row : rows)
        EXPECT_EQ(plusDays(row.from, 2), row.expected) << row.from.toString().toStdString();

    // The process switches to a time zone with daylight saving, and `tzset` makes the C library
    // read the new TZ. Across the spring change, two days at the same wall-clock time are 2 ×
    // 86400 − 3600 = 169200 seconds apart, because the skipped hour never happens. The variable is
    // then unset and reread.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const QDateTime beforeDst(QDate(2024, 3, 30), QTime(10, 0));
    const QDateTime after = plusDays(beforeDst, 2);
    EXPECT_EQ(after.time(), QTime(10, 0));
    EXPECT_EQ(beforeDst.secsTo(after), 2 * 86400 - 3600);
    qunsetenv("TZ");
    tzset();
}

TEST(DateTimeExt, IsBeforeNowIsStrict)
{
    FakeClock clock;
    // Strict: a moment equal to now is not before it, and one millisecond earlier is.
    EXPECT_TRUE(isBeforeNow(clock.now().addMSecs(-1), clock));
    EXPECT_FALSE(isBeforeNow(clock.now(), clock));
    EXPECT_FALSE(isBeforeNow(clock.now().addSecs(1), clock));
}

TEST(FileExt, NamesAndExtensions)
{
    const struct {
        QString path;
        QString name;
        QString withoutExtension;
        std::optional<QString> extension;
    } rows[] = {
        {"/a/b/x.tar.gz", "x.tar.gz", "x", QString("gz")}, {"/a/a.b.asi", "a.b.asi", "a", QString("asi")},
        {"/a/README", "README", "README", std::nullopt},   {"/a/dir/", "", "", std::nullopt},
        {".hidden", ".hidden", "", QString("hidden")},     {"name.", "name.", "name", QString("")},
    };
    // The name without extension ends at the first dot ("x.tar.gz" gives "x"), and the extension
    // starts after the last dot ("gz"). With no dot there is no extension. A leading dot gives an
    // empty stem, a trailing dot gives an empty but present extension, and a trailing slash gives
    // an empty name.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(fileName(row.path), row.name);
        EXPECT_EQ(fileNameWithoutExtension(row.path), row.withoutExtension);
        EXPECT_EQ(fileExtension(row.path), row.extension);
    }
}

TEST(FileExt, SafeDeleteIgnoresMissingFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.asi");
    // Deleting a path that does not exist must not throw. Deleting a file that exists removes it.
    EXPECT_NO_THROW(safeDelete(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    safeDelete(path);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(StringExt, ContainsIgnoreCaseAndBlankness)
{
    EXPECT_TRUE(containsIgnoreCase("JoANNa", "ann"));
    // An empty needle is found in any text.
    EXPECT_TRUE(containsIgnoreCase("x", ""));
    EXPECT_FALSE(containsIgnoreCase("Jo", "ann"));
    const struct {
        std::optional<QString> text;
        bool blank;
    } rows[] = {{std::nullopt, true}, {QString(""), true}, {QString(" \t "), true}, {QString(" a "), false}};
    for (const auto& row : rows) {
        EXPECT_EQ(isBlank(row.text), row.blank);
        EXPECT_EQ(isNotBlank(row.text), !row.blank);
    }
}

TEST(Validators, EmailAddresses)
{
    const struct {
        QString text;
        bool valid;
    } rows[] = {
        {"ann@example.com", true},
        {"ann@localhost", true},
        {".ann..lee.@example.com", true},
        {"ann@-.com", true},
        {QString("o\u2019neil@example.com"), true},
        {"o'neil@example.com", false},
        {"ann@example..com", false},
        {"ann lee@example.com", false},
        {"ann@exa mple.com", false},
        {QString("j\u00f6rg@example.com"), false},
        {"ann@example.com\n", false},
        {"ann@", false},
        {"@example.com", false},
        {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Validators::isEmailValid(row.text), row.valid) << row.text.toStdString();
}

TEST(Formatters, FormatDouble)
{
    const struct {
        double value;
        QString text;
    } rows[] = {{4.0, "4"}, {2.25, "2.3"}, {0.04, "0.0"}, {2.5, "2.5"}, {0.1, "0.1"}, {0.0, "0"}, {123.45, "123.5"}};
    for (const auto& row : rows)
        EXPECT_EQ(formatDouble(row.value), row.text) << row.value;
}

TEST(Formatters, FormatDateTime)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7));
    // The flag picks 24-hour time or 12-hour time with AM or PM. Five past midnight shows as 12:05
    // AM.
    EXPECT_EQ(formatDateTime(moment, true), "Mar 05, 2024 @ 14:07");
    EXPECT_EQ(formatDateTime(moment, false), "Mar 05, 2024 @ 02:07 PM");
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2024, 12, 25), QTime(0, 5)), false), "Dec 25, 2024 @ 12:05 AM");
}

TEST(TextForm, RendersValuesTheWayRecordsShowThem)
{
    const std::optional<QString> none;
    // Whole doubles keep ".0", an empty optional prints as null, and lists print in brackets.
    EXPECT_EQ(TextForm::Builder("X.case")
                  .field("s", QString("a"))
                  .field("n", 7)
                  .field("d", 1.0)
                  .field("h", 2.5)
                  .field("b", true)
                  .field("o", none)
                  .field("l", QList<int>{1, 2})
                  .str(),
              "X.case(s: a, n: 7, d: 1.0, h: 2.5, b: true, o: null, l: [1, 2])");
    // A UTC time ends in "Z" and a local one has no suffix. Milliseconds are padded to three
    // digits, so 20 gives "020".
    EXPECT_EQ(TextForm::of(QDateTime(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC)), "2024-03-05 14:07:00.000Z");
    EXPECT_EQ(TextForm::of(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 1, 20))), "2024-03-05 14:07:01.020");
}
