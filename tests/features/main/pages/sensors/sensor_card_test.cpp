/*
 * Widget tests for SensorCard. Each test renders a sensor with a kept firmware package and a fixed
 * `now`, then drives the card with QTest mouse and key clicks. They check the stripe colour, the
 * action-area label, spinner and focus, the title, and which requests reach the recording sink.
 * recordingRequests appends an "action:name" string to `made` for each request, so loops clear
 * `made` before each row. drawsColour checks the rendered pixels, confirming that the icon or
 * spinner is painted in the status colour.
 */
#include "features/main/pages/sensors/sensor_card.h"

#include "app/app_colors.h"
#include "features/common/ui/custom/more_button.h"
#include "features/main/pages/sensors/sensor_action_area.h"
#include "support/record_printers.h"
#include "support/recording_sensor_requests.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ActionStatusCase;

namespace
{

const QDateTime now = QDateTime::fromSecsSinceEpoch(1709647620);
// Firmware package the card compares sensor versions against; "0.9.0" is lower than it, "0.16.1"
// equal.
const FirmwareInfo kept{QStringLiteral("0.16.1"), QStringLiteral("appTavrick-0_16_1.zip")};

// Like the look tests' helper, but it sets the firmware version instead of a last sync, so the
// status line stays "--".
Sensor sensor(ActionStatus status, bool assigned, std::optional<QString> version = std::nullopt)
{
    Sensor s;
    s.name = QStringLiteral("Tavrick_A1");
    s.actionStatus = std::move(status);
    s.firmwareVersion = std::move(version);
    if (assigned)
        s.athlete = Athlete{
            QStringLiteral("ath-1"), QStringLiteral("ada@x.io"), QStringLiteral("Ada"), QStringLiteral("Lovelace"), {}};
    return s;
}

// Whether `widget` as drawn now holds a pixel of `colour` (alpha ignored, a little tolerance).
bool drawsColour(QWidget* widget, QColor colour)
{
    // Renders the widget as it currently looks and scans every pixel; the first close match
    // returns.
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel must differ by less than 12: a target red of 200 accepts 189 through
            // 211. Alpha is not compared.
            if (std::abs(pixel.red() - colour.red()) < 12 && std::abs(pixel.green() - colour.green()) < 12 &&
                std::abs(pixel.blue() - colour.blue()) < 12)
                return true;
        }
    }
    return false;
}

// One card lives for the whole test; show() re-renders that same card, so loops exercise the
// card's updates between statuses.
class SensorCardTest : public testing::Test
{
protected:
    SensorCard& show(const Sensor& s)
    {
        card.render(s, kept, now);
        // A fixed 500×100 size gives later clicks, such as the one at (250, 10), a known point
        // inside the card.
        card.resize(500, 100);
        card.show();
        return card;
    }
    // Declared before `card` on purpose: members are built in declaration order, and `card` is
    // built from recordingRequests(made), so it needs the list to exist first.
    QStringList made;
    SensorCard card{recordingRequests(made)};
};

// An empty `request` means the tap must produce nothing. Expected requests are "sync", "assign" or
// "unqueue", each followed by ":" and the sensor name.
TEST_F(SensorCardTest, StripeLabelAndTapOfTheActionAreaFollowTheStatus)
{
    const struct {
        const char* name;
        ActionStatus status;
        bool assigned;
        QRgb stripe;
        const char* label;
        const char* request; // made by a tap on the action area; empty: none
    } cases[] = {
        {"idle assigned", Idle{}, true, AppColors::primary, "Sync", "sync"},
        {"idle unassigned", Idle{}, false, 0xFFD5B60A, "Assign", "assign"},
        {"queued sync", QueuedSync{}, true, 0xF4D35E38, "Queued", "unqueue"},
        {"queued erase", QueuedErase{}, false, 0xF4D35E38, "Queued", "unqueue"},
        {"queued update", QueuedUpdate{}, true, 0xF4D35E38, "Queued", "unqueue"},
        {"syncing", InProgressSync{1, 2}, true, AppColors::primary, "Syncing", ""},
        {"erasing", InProgressErase{}, true, AppColors::primary, "Erasing", ""},
        {"updating", InProgressUpdate{}, false, AppColors::primary, "Updating", ""},
        {"synced", SuccessSync{true}, true, 0xFF7AA534, "", ""},
        {"nothing to sync", SuccessSync{false}, true, 0xFFD5B60A, "", ""},
        {"erased", SuccessErase{}, false, 0xFF7AA534, "", ""},
        {"updated", SuccessUpdate{}, true, 0xFF7AA534, "", ""},
        {"sync failed assigned", FailureSync{}, true, AppColors::red, "Try again", "sync"},
        {"sync failed unassigned", FailureSync{}, false, AppColors::red, "Try again", ""},
        {"erase failed", FailureErase{}, true, AppColors::red, "error", ""},
        {"update failed", FailureUpdate{}, false, AppColors::red, "error", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        made.clear();
        // A firmware update is on offer in every row: a tap on the action area must never reach the card.
        show(sensor(c.status, c.assigned, QStringLiteral("0.9.0")));

        QTest::mouseClick(card.actionArea(), Qt::LeftButton);

        EXPECT_EQ(card.statusColour(), QColor::fromRgba(c.stripe));
        EXPECT_EQ(card.actionArea()->label(), QString::fromUtf8(c.label));
        // The spinner shows exactly for the three running statuses.
        const bool running = std::holds_alternative<InProgressSync>(c.status) ||
                             std::holds_alternative<InProgressErase>(c.status) ||
                             std::holds_alternative<InProgressUpdate>(c.status);
        EXPECT_EQ(card.actionArea()->showsSpinner(), running);
        // For example, the "idle assigned" row expects one entry, "sync:" followed by the name; an
        // empty request text expects none, and a stray updateFirmware request from the card would
        // also fail this comparison.
        const QStringList expected =
            *c.request ? QStringList{QString::fromUtf8(c.request) + QStringLiteral(":Tavrick_A1")} : QStringList{};
        EXPECT_EQ(made, expected);
        // The action area takes keyboard focus only when a tap on it does something.
        EXPECT_EQ(card.actionArea()->focusPolicy(), *c.request ? Qt::StrongFocus : Qt::NoFocus);
        EXPECT_TRUE(drawsColour(card.actionArea(), QColor::fromRgba(c.stripe)))
            << "icon or spinner in the status colour";
    }
}

// An assigned sensor shows its athlete's first and last name as both title and accessible name; an
// unassigned one falls back to the sensor name.
TEST_F(SensorCardTest, TitleIsTheAthleteOfAnAssignedSensor)
{
    show(sensor(Idle{}, true));
    EXPECT_EQ(card.title(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(card.accessibleName(), QStringLiteral("Ada Lovelace"));

    show(sensor(Idle{}, false));
    EXPECT_EQ(card.title(), QStringLiteral("Tavrick_A1"));
    EXPECT_EQ(card.statusLine(), QStringLiteral("--"));
}

// A click on the card body asks for the update only when the sensor's version is known and lower
// than the kept package's.
TEST_F(SensorCardTest, TheCardAsksForTheFirmwareUpdateOnlyWhileOneIsAvailable)
{
    const struct {
        const char* name;
        std::optional<QString> version;
        bool offered;
    } cases[] = {
        {"lower version", QStringLiteral("0.9.0"), true},
        {"same version", QStringLiteral("0.16.1"), false},
        {"unknown version", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        made.clear();
        show(sensor(Idle{}, true, c.version));

        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(250, 10));

        EXPECT_EQ(card.offersFirmwareUpdate(), c.offered);
        EXPECT_EQ(made, c.offered ? QStringList{QStringLiteral("updateFirmware:Tavrick_A1")} : QStringList{});
    }
}

// One request per activation: a mouse click and a Space press on the focused button give two
// "more" entries.
TEST_F(SensorCardTest, TheMoreButtonAsksForTheSheetByMouseAndKeyboard)
{
    show(sensor(Idle{}, true, QStringLiteral("0.9.0")));

    QTest::mouseClick(card.moreButton(), Qt::LeftButton);
    // Focus comes first, as when a keyboard user reaches the button.
    card.moreButton()->setFocus();
    QTest::keyClick(card.moreButton(), Qt::Key_Space);

    EXPECT_EQ(made, (QStringList{QStringLiteral("more:Tavrick_A1"), QStringLiteral("more:Tavrick_A1")}));
    EXPECT_EQ(card.moreButton()->accessibleName(), QStringLiteral("More"));
}

// 250 of 1000 bytes gives 0.25; an unknown total leaves no progress value.
TEST_F(SensorCardTest, ProgressShowsOnlyForADownloadOfKnownLength)
{
    show(sensor(InProgressSync{250, 1000}, true));
    EXPECT_EQ(card.progress(), 0.25);

    show(sensor(InProgressSync{250, std::nullopt}, true));
    EXPECT_EQ(card.progress(), std::nullopt);
}

} // namespace
