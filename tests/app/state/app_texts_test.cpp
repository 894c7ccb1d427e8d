/*
 * Checks the text tables: each key once, placeholders numbered exactly 1 to the argument count, no
 * blank text, the English wording that other screens quote, the order in which placeholders are
 * filled, and a throw for a language with no entry.
 */
#include "app/app_texts.h"
#include "app/own_texts.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace
{

// Checks every entry of a table and gives its keys.
QSet<QString> checkedKeys(const std::vector<const LocalizedText*>& table)
{
    QSet<QString> keys;
    // Static, so the pattern is compiled once across calls; group 1 captures the digits inside the
    // braces.
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\d+)\\}"));
    for (const LocalizedText* text : table) {
        SCOPED_TRACE(text->key().toStdString());
        // A duplicate key fails here, before it is inserted, so the set keeps one copy.
        EXPECT_FALSE(keys.contains(text->key()));
        keys.insert(text->key());
        QSet<int> numbers;
        // Distinct numbers only: a text that uses {1} twice counts it once.
        for (auto it = placeholder.globalMatch(text->raw()); it.hasNext();)
            numbers.insert(it.next().captured(1).toInt());
        QSet<int> expected;
        for (int i = 1; i <= text->argumentCount(); ++i)
            expected.insert(i);
        // Set equality means no gap and nothing extra: with an argument count of 3, placeholders
        // {1}, {2}, {4} fail, and a count of 0 allows no placeholder.
        EXPECT_EQ(numbers, expected);
        EXPECT_FALSE(text->raw().trimmed().isEmpty());
    }
    return keys;
}

TEST(AppTexts, KeysAreUniqueAndPlaceholdersMatchTheArgumentCount)
{
    // 116 is the number of entries in AppTexts::all(); adding or removing a text means updating
    // it.
    EXPECT_EQ(checkedKeys(AppTexts::all()).size(), 116);
}

TEST(OwnTexts, KeysAreUniqueAndPlaceholdersMatchTheArgumentCount)
{
    // These texts get the per-entry checks only; no count is fixed for this table.
    checkedKeys(OwnTexts::all());
}

TEST(AppTexts, TextsThatOtherScreensQuote)
{
    struct Case {
        const LocalizedText* text;
        const char* english;
    };
    const Case cases[] = {
        {&AppTexts::details, "DETAILS"},
        {&AppTexts::genericOk, "OK"},
        {&AppTexts::genericYes, "Yes"},
        {&AppTexts::genericNo, "No"},
        {&AppTexts::genericErrorTitle, "Oops!"},
        {&AppTexts::genericRetry, "Retry"},
        {&AppTexts::genericErrorMsg, "Something unexpected happened. Please try again."},
        {&AppTexts::noInternetMsg, "No Internet connection - Limited functionality"},
        {&AppTexts::limitedFunctionalityDesktop,
         "Sensors can be synced to the computer, but they won't be uploaded until the app reconnects to the Internet."},
        {&AppTexts::signedOutAutomatically, "You have been automatically signed out. Please sign in again."},
        {&AppTexts::failureSyncAssignments, "Failed to sync assignments in the cloud"},
        {&AppTexts::sensorNameHeader, "Sensor name"},
        {&AppTexts::athleteIdHeader, "Athlete ID"},
        {&AppTexts::scanFailure, "Scan failure"},
        {&AppTexts::eraseFailure, "Failed to erase sensor data"},
        {&AppTexts::sureSignOut, "Are you sure you want to log out?"},
        {&AppTexts::none, "None"},
        {&AppTexts::syncErase, "Sync then erase"},
        {&AppTexts::alreadyAssigned,
         "{1} is already assigned to sensor {2}. Would you like to assign to sensor {3} instead?"},
        {&AppTexts::lastSync, "Last sync {1}"},
        {&AppTexts::firmwareLoaded, "Successfully loaded firmware with version {1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text->key().toStdString());
        // fromUtf8 so that any non-ASCII wording compares correctly.
        EXPECT_EQ(c.text->raw(), QString::fromUtf8(c.english));
    }
    // The member has a trailing underscore because delete is a C++ keyword; the key has none.
    EXPECT_EQ(AppTexts::delete_.key(), "delete");
}

TEST(AppTexts, PlaceholdersAreFilledInOrder)
{
    struct Case {
        const char* name;
        QString first, second, third, expected;
    };
    // The rows show placeholders are replaced one number at a time, in ascending order: the "{2}"
    // brought in by the first argument is filled by the later {2} step, while a "{1}" brought in
    // by the second argument arrives after {1} was done and stays as it is.
    const Case cases[] = {
        {"athlete first, then current and new sensor", "Ann Lee", "1", "2",
         "Ann Lee is already assigned to sensor 1. Would you like to assign to sensor 2 instead?"},
        {"a later placeholder inside an earlier argument is filled too", "Ann {2}", "S1", "S2",
         "Ann S1 is already assigned to sensor S1. Would you like to assign to sensor S2 instead?"},
        {"an earlier placeholder inside a later argument stays", "A", "{1}", "B",
         "A is already assigned to sensor {1}. Would you like to assign to sensor B instead?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppTexts::alreadyAssigned(c.first, c.second, c.third), c.expected);
    }
    EXPECT_EQ(AppTexts::sensorName(QStringLiteral("TS-12")), "Sensor: TS-12");
}

TEST(AppTexts, ALanguageWithoutAnEntryFails)
{
    // With no "de" entry, textFor throws rather than falling back to English.
    EXPECT_THROW(AppTexts::genericOk.textFor(QStringLiteral("de")), std::logic_error);
    EXPECT_EQ(AppTexts::genericOk.textFor(QStringLiteral("en")), "OK");
}

} // namespace
