/*
 * Tests the pure presentation rules behind a sensor card. It covers the relative-time phrases,
 * SensorCardLook::of mapping each action status and assignment to a colour, icon, label, tap and
 * status line, the progress fraction, and isFirmwareUpdateAvailable. Each test walks a table of
 * named rows under SCOPED_TRACE, so a failure names its row. All ages are measured against one
 * fixed `now`, so no result depends on the wall clock.
 */
#include "features/main/pages/sensors/sensor_card_look.h"

#include "app/app_colors.h"
#include "features/main/pages/sensors/relative_time.h"
#include "support/record_printers.h"

#include <gtest/gtest.h>

using namespace ActionStatusCase;
using Look = SensorCardLook;

namespace
{

// Fixed reference instant: each case builds its timestamp by stepping back from it, so the
// expected phrases never drift with the real time.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1709647620);

// The rows sit on both sides of each boundary (44/45 s, 89/90 s, 44/45 min, 47/48 h). Hours and
// months round half up: 150 min is 2.5 h and gives "3 hours ago", and 75 days is about 2.5 months
// and gives "3 months ago". A timestamp in the future folds into "a moment ago".
TEST(RelativeTime, PhrasesFollowTheThresholds)
{
    const struct {
        const char* name;
        qint64 secondsAgo;
        const char* expected;
    } cases[] = {
        {"30 s", 30, "a moment ago"},
        {"44 s", 44, "a moment ago"},
        {"45 s", 45, "a minute ago"},
        {"89 s", 89, "a minute ago"},
        {"90 s", 90, "2 minutes ago"},
        {"44 min", 44 * 60, "44 minutes ago"},
        {"45 min", 45 * 60, "about an hour ago"},
        {"100 min", 100 * 60, "2 hours ago"},
        {"2.5 h rounds half up", 150 * 60, "3 hours ago"},
        {"47 h", 47 * 3600, "a day ago"},
        {"48 h", 48 * 3600, "2 days ago"},
        {"29 days", 29 * 86400, "29 days ago"},
        {"45 days", 45 * 86400, "about a month ago"},
        {"75 days rounds half up", 75 * 86400, "3 months ago"},
        {"364 days", 364 * 86400, "12 months ago"},
        {"400 days", 400 * 86400, "about a year ago"},
        {"730 days", 730 * 86400, "2 years ago"},
        {"future", -3600, "a moment ago"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // addSecs with the negated age puts the timestamp in the past; for the "future" row
        // -(-3600) moves it an hour ahead of now.
        EXPECT_EQ(timeAgo(now.addSecs(-c.secondsAgo), now), QString::fromUtf8(c.expected));
    }
    // Millisecond steps pin the first boundary exactly: 44.999 s is still "a moment ago" and
    // 45.000 s is already "a minute ago".
    EXPECT_EQ(timeAgo(now.addMSecs(-44999), now), QStringLiteral("a moment ago"));
    EXPECT_EQ(timeAgo(now.addMSecs(-45000), now), QStringLiteral("a minute ago"));
}

// Builds a sensor with a fixed name; `assigned` attaches an athlete, and the last sync stays unset
// unless one is passed.
Sensor sensor(ActionStatus status, bool assigned, std::optional<QDateTime> lastSync = std::nullopt)
{
    Sensor s;
    s.name = QStringLiteral("Tavrick_A1");
    s.actionStatus = std::move(status);
    if (assigned)
        s.athlete = Athlete{
            QStringLiteral("ath-1"), QStringLiteral("ada@x.io"), QStringLiteral("Ada"), QStringLiteral("Lovelace"), {}};
    s.lastSyncDateTime = lastSync;
    return s;
}

// Rows pair each status with assignment where that matters. Idle offers sync only when assigned
// and assign otherwise. A failed sync offers a retry tap only when assigned. Every queued status
// taps to unqueue. Running statuses have no tap. Success rows have an empty label.
TEST(SensorCardLook, EveryStatusHasItsColourIconLabelTapAndStatusLine)
{
    // 100 minutes before now, which the thresholds above phrase as "2 hours ago"; that is why
    // every row that keeps the sync line expects `lastSync`.
    const QDateTime synced = now.addSecs(-100 * 60);
    const QString lastSync = QStringLiteral("Last sync 2 hours ago");
    const struct {
        const char* name;
        ActionStatus status;
        bool assigned;
        QRgb colour;
        Look::Icon icon;
        const char* label;
        Look::Tap tap;
        QString statusLine;
    } cases[] = {
        {"idle assigned", Idle{}, true, AppColors::primary, Look::Icon::sync, "Sync", Look::Tap::sync, lastSync},
        {"idle unassigned", Idle{}, false, AppColors::mustard, Look::Icon::assign, "Assign", Look::Tap::assign,
         lastSync},
        {"queued sync", QueuedSync{}, true, AppColors::queued, Look::Icon::queued, "Queued", Look::Tap::unqueue,
         lastSync},
        {"queued erase", QueuedErase{}, false, AppColors::queued, Look::Icon::queued, "Queued", Look::Tap::unqueue,
         lastSync},
        {"queued update", QueuedUpdate{}, true, AppColors::queued, Look::Icon::queued, "Queued", Look::Tap::unqueue,
         lastSync},
        {"syncing", InProgressSync{10, 100}, true, AppColors::primary, Look::Icon::spinner, "Syncing", Look::Tap::none,
         lastSync},
        {"erasing", InProgressErase{}, true, AppColors::primary, Look::Icon::spinner, "Erasing", Look::Tap::none,
         lastSync},
        {"updating", InProgressUpdate{}, false, AppColors::primary, Look::Icon::spinner, "Updating", Look::Tap::none,
         lastSync},
        {"synced with data", SuccessSync{true}, true, AppColors::success, Look::Icon::done, "", Look::Tap::none,
         lastSync},
        {"synced without data", SuccessSync{false}, true, AppColors::mustard, Look::Icon::warning, "", Look::Tap::none,
         QStringLiteral("There is no data to sync")},
        {"erased", SuccessErase{}, true, AppColors::success, Look::Icon::done, "", Look::Tap::none,
         QStringLiteral("Successfully erased sensor data")},
        {"updated", SuccessUpdate{}, false, AppColors::success, Look::Icon::done, "", Look::Tap::none,
         QStringLiteral("Successfully updated firmware")},
        {"sync failed assigned", FailureSync{}, true, AppColors::red, Look::Icon::retry, "Try again", Look::Tap::sync,
         QStringLiteral("Failed to sync")},
        {"sync failed unassigned", FailureSync{}, false, AppColors::red, Look::Icon::retry, "Try again",
         Look::Tap::none, QStringLiteral("Failed to sync")},
        {"erase failed", FailureErase{}, true, AppColors::red, Look::Icon::error, "error", Look::Tap::none,
         QStringLiteral("Failed to erase sensor data")},
        {"update failed", FailureUpdate{}, true, AppColors::red, Look::Icon::error, "error", Look::Tap::none,
         QStringLiteral("Failed to update firmware")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row uses the same sync time, so any difference in status line comes from the
        // status alone.
        const Look look = Look::of(sensor(c.status, c.assigned, synced), now);
        EXPECT_EQ(QColor::fromRgba(look.colour), QColor::fromRgba(c.colour));
        EXPECT_EQ(look.icon, c.icon);
        EXPECT_EQ(look.label, QString::fromUtf8(c.label));
        EXPECT_EQ(look.tap, c.tap);
        EXPECT_EQ(look.statusLine, c.statusLine);
    }
}

// With no last sync the line is "--", even for a data-bearing sync success that would otherwise
// show its sync time.
TEST(SensorCardLook, WithoutALastSyncTheStatusLineIsTwoDashes)
{
    EXPECT_EQ(Look::of(sensor(Idle{}, true), now).statusLine, QStringLiteral("--"));
    EXPECT_EQ(Look::of(sensor(SuccessSync{true}, true), now).statusLine, QStringLiteral("--"));
}

// Progress is received/total only when the total is known and above zero: 25 of 100 gives 0.25,
// while an unknown or zero total gives no value rather than a division. Statuses other than a
// running sync never carry progress.
TEST(SensorCardLook, TheProgressBarFillsOnlyForADownloadOfKnownLength)
{
    const struct {
        const char* name;
        ActionStatus status;
        std::optional<double> progress;
    } cases[] = {
        {"a quarter", InProgressSync{25, 100}, 0.25},
        {"length unknown", InProgressSync{25, std::nullopt}, std::nullopt},
        {"length zero", InProgressSync{0, 0}, std::nullopt},
        {"not syncing", InProgressErase{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Look::of(sensor(c.status, true), now).progress, c.progress);
    }
}

// Versions compare as numbers per dotted part: "0.9.7" is lower than "0.16.1" because 9 < 16,
// though a plain text comparison would order them the other way. An update needs both a known
// sensor version and a kept package.
TEST(SensorCardLook, AnUpdateIsAvailableOnlyForAKnownLowerVersion)
{
    const FirmwareInfo kept{QStringLiteral("0.16.1"), QStringLiteral("appTavrick-0_16_1.zip")};
    const struct {
        const char* name;
        std::optional<QString> version;
        std::optional<FirmwareInfo> kept;
        bool available;
    } cases[] = {
        {"lower", QStringLiteral("0.9.7"), kept, true},
        {"equal", QStringLiteral("0.16.1"), kept, false},
        {"higher", QStringLiteral("1.0.0"), kept, false},
        {"unknown", std::nullopt, kept, false},
        {"no package kept", QStringLiteral("0.9.7"), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // withFirmwareVersion yields the idle sensor carrying the row's version, or no version for
        // the "unknown" row.
        EXPECT_EQ(isFirmwareUpdateAvailable(sensor(Idle{}, true).withFirmwareVersion(c.version), c.kept), c.available);
    }
}

} // namespace
