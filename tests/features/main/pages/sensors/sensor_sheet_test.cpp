/*
 * Widget tests for SensorSheet, the per-sensor action menu, and for AutorunInactivityDialog. An
 * assigned sensor lists "Sync then erase" and "Unassign athlete from sensor"; an unassigned one
 * lists "Assign". "Update firmware" is always listed but enabled only when an update is available.
 * Clicking an item must close the overlay before the request runs, which the test checks by
 * wrapping each request callback. The dialog's Yes button runs its callback and No does not; both
 * close the overlay.
 */
#include "features/main/pages/sensors/sensor_sheet.h"

#include "features/common/ui/generic/overlay_route.h"
#include "features/main/pages/sensors/autorun_inactivity_dialog.h"
#include "support/record_printers.h"
#include "support/recording_sensor_requests.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// Package the sheet compares versions against: "0.9.0" enables the update item, "0.16.1" does not.
const FirmwareInfo kept{QStringLiteral("0.16.1"), QStringLiteral("appTavrick-0_16_1.zip")};

// No action status is set; the sheet's items depend only on assignment and version.
Sensor sensor(bool assigned, std::optional<QString> version)
{
    Sensor s;
    s.name = QStringLiteral("Tavrick_A1");
    s.firmwareVersion = std::move(version);
    if (assigned)
        s.athlete = Athlete{
            QStringLiteral("ath-1"), QStringLiteral("ada@x.io"), QStringLiteral("Ada"), QStringLiteral("Lovelace"), {}};
    return s;
}

// findChildren searches recursively, so labels nested in layouts inside the widget are collected
// too.
QStringList labels(const QWidget& parent)
{
    QStringList texts;
    for (const QLabel* label : parent.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// Items keep a fixed order per assignment; only the enabled flag of "Update firmware" changes with
// the version.
TEST(SensorSheet, ItemsShownAndEnabledFollowAssignmentAndFirmware)
{
    const struct {
        const char* name;
        bool assigned;
        std::optional<QString> version;
        QStringList items;
        QList<bool> enabled;
    } cases[] = {
        {"assigned, update available",
         true,
         QStringLiteral("0.9.0"),
         {"Sync then erase", "Erase sensor data", "Update firmware", "Unassign athlete from sensor"},
         {true, true, true, true}},
        {"assigned, version current",
         true,
         QStringLiteral("0.16.1"),
         {"Sync then erase", "Erase sensor data", "Update firmware", "Unassign athlete from sensor"},
         {true, true, false, true}},
        {"unassigned, update available",
         false,
         QStringLiteral("0.9.0"),
         {"Assign", "Erase sensor data", "Update firmware"},
         {true, true, true}},
        {"unassigned, version unknown",
         false,
         std::nullopt,
         {"Assign", "Erase sensor data", "Update firmware"},
         {true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList made;
        SensorSheet sheet(sensor(c.assigned, c.version), kept, recordingRequests(made));

        QStringList items;
        QList<bool> enabled;
        for (const QPushButton* item : sheet.items()) {
            items << item->text();
            enabled << item->isEnabled();
            // Each item's accessible name must equal its visible text.
            EXPECT_EQ(item->accessibleName(), item->text());
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(labels(sheet).contains(QStringLiteral("Ada Lovelace")), c.assigned);
        EXPECT_TRUE(labels(sheet).contains(QStringLiteral("Sensor: Tavrick_A1")));
        // Only the "0.9.0" rows must show that exact version line.
        EXPECT_EQ(labels(sheet).contains(QStringLiteral("Firmware version: 0.9.0")), c.version == "0.9.0");
    }
}

// Each item must close the sheet's overlay before making the request the table names.
TEST(SensorSheet, AnItemClosesTheSheetThenMakesItsRequest)
{
    const struct {
        const char* item;
        bool assigned;
        const char* request;
    } cases[] = {
        {"Sync then erase", true, "sync:Tavrick_A1"},
        {"Assign", false, "assign:Tavrick_A1"},
        {"Erase sensor data", true, "erase:Tavrick_A1"},
        {"Update firmware", true, "updateFirmware:Tavrick_A1"},
        {"Unassign athlete from sensor", true, "unassignAthlete:Tavrick_A1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // A visible host screen for the overlay to be shown on.
        QWidget screen;
        screen.resize(750, 600);
        screen.show();
        QStringList made;
        bool closedBeforeRequest = false;
        // QPointer turns null if the overlay is deleted, so the wrapper can tell a deleted overlay
        // from a hidden one.
        QPointer<OverlayRoute> overlay;
        SensorRequests requests = recordingRequests(made);
        // Wraps all five callbacks. `inner = *request` copies the original callback before it is
        // overwritten; capturing it by reference would make the wrapper call itself.
        for (auto* request :
             {&requests.sync, &requests.assign, &requests.erase, &requests.updateFirmware, &requests.unassignAthlete}) {
            *request = [&, inner = *request](const Sensor& s) {
                // Evaluated when the request fires, so it sees the overlay state at that moment:
                // deleted or hidden both count as closed.
                closedBeforeRequest = overlay.isNull() || overlay->isHidden();
                inner(s);
            };
        }
        // Built after the wrapping, so the sheet receives the wrapped callbacks.
        auto* sheet = new SensorSheet(sensor(c.assigned, QStringLiteral("0.9.0")), kept, requests);
        // Assigned after the lambdas were made; they capture `overlay` by reference and read its
        // current value.
        overlay = OverlayRoute::showSheet(&screen, sheet);

        const auto items = sheet->items();
        const auto item = std::find_if(items.cbegin(), items.cend(),
                                       [&](const QPushButton* b) { return b->text() == QString::fromUtf8(c.item); });
        // Stops the row before a missing item would be dereferenced.
        ASSERT_NE(item, items.cend());
        QTest::mouseClick(*item, Qt::LeftButton);

        EXPECT_EQ(made, QStringList{QString::fromUtf8(c.request)});
        EXPECT_TRUE(closedBeforeRequest);
    }
}

// For an assigned sensor, index 2 is "Update firmware", disabled here because the version equals
// the package's.
TEST(SensorSheet, ADisabledItemIgnoresTaps)
{
    QStringList made;
    SensorSheet sheet(sensor(true, QStringLiteral("0.16.1")), kept, recordingRequests(made));
    sheet.show();

    QTest::mouseClick(sheet.items()[2], Qt::LeftButton);

    EXPECT_TRUE(made.isEmpty());
}

// Runs once per answer on a fresh screen, so each dialog is checked from a clean start.
TEST(AutorunInactivityDialog, YesTurnsEraseBackOnAndNoOnlyCloses)
{
    for (const char* answer : {"Yes", "No"}) {
        SCOPED_TRACE(answer);
        QWidget screen;
        screen.resize(750, 600);
        screen.show();
        int turnedOn = 0;
        // The callback only counts calls; Yes must call it once, No never.
        auto* dialog = new AutorunInactivityDialog([&] { ++turnedOn; });
        QPointer<OverlayRoute> overlay = OverlayRoute::showDialog(&screen, dialog);
        // The dialog stays at most 300 px wide on a 750 px screen.
        EXPECT_LE(dialog->width(), 300);
        EXPECT_EQ(labels(*dialog).first(),
                  QStringLiteral("Auto-run: Erase sensor data has been automatically turned off due to inactivity."
                                 "\n\nWould you like to turn it back on?"));

        // Clicks only the button whose text matches the answer.
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QString::fromLatin1(answer))
                QTest::mouseClick(button, Qt::LeftButton);
        }

        EXPECT_TRUE(overlay.isNull() || overlay->isHidden());
        EXPECT_EQ(turnedOn, QByteArray(answer) == "Yes" ? 1 : 0);
    }
}

} // namespace
