/*
 * Drives a SensorsPage built over the SensorsCubit that SensorsFixture creates. The tests publish
 * scan lists through the fake link, advance the shared test clock and click or key the cards. They
 * then check what the page shows, where the focus lands, what the navigator and sheet overlay
 * recorded, and what state the cubit holds. Each test calls startCubit before show, because show
 * builds the page over the existing cubit. Looping tests close the previous cubit, start a new one
 * and call show again, which replaces the page.
 */
#include "features/main/pages/sensors/sensors_page.h"

#include "app/app_lifecycle_listener.h"
#include "features/common/ui/custom/more_button.h"
#include "features/main/pages/sensors/autorun_inactivity_dialog.h"
#include "features/main/pages/sensors/sensor_action_area.h"
#include "features/main/pages/sensors/sensor_card.h"
#include "features/main/pages/sensors/sensor_sheet.h"
#include "features/main/pages/sensors/sensors_fixture.h"
#include "features/main/pages/sensors/sensors_header.h"

#include "support/accessible_summary.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using namespace ActionStatusCase;

namespace
{

// The sensors tab over SensorsCubit with a fake sensor link.
class SensorsPageTest : public SensorsFixture
{
protected:
    // The page is built over *cubit, so it is dropped here, before the fixture's destructor closes
    // and resets that cubit.
    ~SensorsPageTest() override { page.reset(); }

    // Needs a cubit from makeCubit or startCubit first; a second call replaces the previous page
    // with a new one over the current cubit.
    SensorsPage& show()
    {
        page = std::make_unique<SensorsPage>(*cubit, services.clock);
        page->resize(750, 600);
        page->show();
        return *page;
    }
    // Card titles in the page's display order, e.g. {"A1", "Anna Lind"}; the tests compare this
    // list to check sorting and removal.
    QStringList titles() const
    {
        QStringList shown;
        for (const SensorCard* card : page->cards())
            shown << card->title();
        return shown;
    }
    // Returns the first card with that title, so duplicate titles only reach the first card; a
    // missing title records a non-fatal failure and returns null.
    SensorCard* card(const QString& title) const
    {
        for (SensorCard* card : page->cards())
            if (card->title() == title)
                return card;
        ADD_FAILURE() << "no card " << title.toStdString();
        return nullptr;
    }

    std::unique_ptr<SensorsPage> page;
};

// The boundary sits at 5 s on the test clock: 4999 ms after an empty list the message is still
// hidden, and the next 1 ms shows it. A later non-empty list hides it again and gives one card,
// titled A1 from product Tavrick_a1.
TEST_F(SensorsPageTest, TheEmptyListWaitsFiveSecondsBeforeSayingNoSensorsWereFound)
{
    startCubit();
    show();
    link.publish({});
    EXPECT_TRUE(page->cards().isEmpty());
    EXPECT_FALSE(page->noSensorsMessage()->isVisible());

    services.clock.advance(4999ms);
    EXPECT_FALSE(page->noSensorsMessage()->isVisible());

    services.clock.advance(1ms);
    EXPECT_TRUE(page->noSensorsMessage()->isVisible());

    link.publish({scan(QStringLiteral("Tavrick_a1"))});
    EXPECT_FALSE(page->noSensorsMessage()->isVisible());
    EXPECT_EQ(titles(), QStringList{QStringLiteral("A1")});
}

// B2 is assigned before the cubit starts, so its card shows the athlete's name. The 5 s advance
// makes B2 the newer sensor, yet the unassigned A1 still comes first.
TEST_F(SensorsPageTest, ConnectedUnassignedSensorsComeBeforeAssignedOnes)
{
    assign(QStringLiteral("B2"), anna().id);
    startCubit();
    show();
    link.publish({scan(QStringLiteral("Tavrick_a1"))});
    services.clock.advance(5s);
    link.publish({scan(QStringLiteral("Tavrick_a1")), scan(QStringLiteral("Tavrick_b2"))});

    EXPECT_EQ(titles(), (QStringList{QStringLiteral("A1"), QStringLiteral("Anna Lind")}))
        << "the assigned sensor is newer but comes after";
}

TEST_F(SensorsPageTest, TapsOnTheActionAreaReachTheStateHolder)
{
    assign(QStringLiteral("B2"), anna().id);
    startCubit();
    show();
    link.publish({scan(QStringLiteral("Tavrick_a1")), scan(QStringLiteral("Tavrick_b2"))});

    // Tapping the assigned sensor's action area starts one sync on the link, and its label turns
    // to Syncing. Tapping the unassigned card pushes the assign-athlete screen, and its more
    // button asks the fixture's sheet overlay for A1.
    QTest::mouseClick(card(QStringLiteral("Anna Lind"))->actionArea(), Qt::LeftButton);
    EXPECT_EQ(card(QStringLiteral("Anna Lind"))->actionArea()->label(), QStringLiteral("Syncing"));
    ASSERT_EQ(link.syncs.size(), 1u);

    QTest::mouseClick(card(QStringLiteral("A1"))->actionArea(), Qt::LeftButton);
    EXPECT_EQ(services.navigatorHost.log, QStringList{QStringLiteral("push:AssignAthlete")});

    QTest::mouseClick(card(QStringLiteral("A1"))->moreButton(), Qt::LeftButton);
    EXPECT_EQ(sheetsFor, QStringList{QStringLiteral("A1")});
    // Ends the scripted sync that the first click started.
    link.syncs[0].script->end();
}

TEST_F(SensorsPageTest, TheScanButtonGoesOnceScanningRuns)
{
    startCubit();
    show();
    EXPECT_TRUE(page->scanButton()->isVisible());

    // The scanning flag reaches the page through the cubit's state alone, with no user action.
    link.setScanning(true);

    EXPECT_FALSE(page->scanButton()->isVisible());
}

TEST_F(SensorsPageTest, HeaderShowsTheChoicesAndAnOpenMenuSurvivesANewState)
{
    startCubit();
    show();
    SensorsHeader* header = page->header();
    // These values come from the fixture's store: current activity Rowing, the kept 0.16.1 package
    // and no auto-run action.
    EXPECT_EQ(header->activities()->widget()->shownLabel(), QStringLiteral("Rowing"));
    EXPECT_EQ(header->firmwareVersion()->text(), QStringLiteral("0.16.1"));
    EXPECT_EQ(header->autorunActions()->widget()->shownLabel(), QStringLiteral("None"));
    EXPECT_FALSE(header->banner()->isVisible());

    header->activities()->widget()->openMenu();
    QPointer<PlainDropdownMenu> menu = header->activities()->widget()->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    // A new state arrives while the menu is open. The QPointer would turn null if the page rebuilt
    // the menu, so the next assertion checks that the same menu stays alive and visible.
    link.publish({scan(QStringLiteral("Tavrick_a1"))});
    ASSERT_TRUE(menu && menu->isVisible());
    ASSERT_EQ(page->cards().size(), 1);

    // Entry 0 is Running, the first saved activity; choosing it must update the cubit state, the
    // store and the shown label alike.
    menu->entries()[0]->click();
    EXPECT_EQ(state().currentActivity, QStringLiteral("Running"));
    EXPECT_EQ(store->currentActivity(), QStringLiteral("Running"));
    EXPECT_EQ(header->activities()->widget()->shownLabel(), QStringLiteral("Running"));
}

TEST_F(SensorsPageTest, TheUpdateBannerShowsWhenANewerBuildIsPublished)
{
    link.newerVersionPublished = true;
    startCubit();
    show();
    // The cubit learns of the newer build asynchronously, so the test polls before looking at the
    // banner.
    ASSERT_TRUE(waitUntil([&] { return state().newVersionAvailable; }));

    EXPECT_TRUE(page->header()->banner()->isVisible());
    QTest::mouseClick(page->header()->updateButton(), Qt::LeftButton);
    // The update button reaches the link as exactly one update check.
    ASSERT_TRUE(waitUntil([&] { return link.updateChecks == 1; }));
}

TEST_F(SensorsPageTest, EveryControlTheKeyboardReachesHasAName)
{
    // Sets up every kind of control at once: the update banner, plus sensor B2 reporting 0.9.0
    // against the kept 0.16.1 package, so its card has a firmware update.
    link.newerVersionPublished = true;
    link.versions[QStringLiteral("Tavrick_b2")] = QStringLiteral("0.9.0");
    assign(QStringLiteral("B2"), anna().id);
    startCubit();
    show();
    link.publish({scan(QStringLiteral("Tavrick_a1")), scan(QStringLiteral("Tavrick_b2"))});
    ASSERT_TRUE(waitUntil([&] { return state().newVersionAvailable; }));

    QStringList reachable;
    // Each visible widget that Tab can reach must have a non-empty accessible name. The class name
    // is printed on failure to identify the nameless widget.
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        const QString name = accessible->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << widget->metaObject()->className();
        reachable << name;
    }
    for (const char* control :
         {"Update", "Current activity", "Auto-run action", "Scan", "Your sensors", "Sync", "Assign", "Anna Lind"})
        EXPECT_TRUE(reachable.contains(QString::fromUtf8(control))) << control;
    // The drop-downs keep their names; their choices are their values.
    EXPECT_EQ(accessibleSummary(page->header()->activities()->widget()), "ComboBox|Current activity|Rowing|");
    EXPECT_EQ(accessibleSummary(page->header()->autorunActions()->widget()), "ComboBox|Auto-run action|None|");
    EXPECT_EQ(accessibleSummary(card(QStringLiteral("A1"))->moreButton()), "Button|More||");
    // One More button per card, two cards.
    EXPECT_EQ(reachable.count(QStringLiteral("More")), 2);
    EXPECT_FALSE(reachable.contains(QStringLiteral("A1"))) << "a card without a firmware update is no control";
}

TEST_F(SensorsPageTest, TheFocusFollowsASensorsCardWhenItMovesToTheAssignedSensors)
{
    startCubit();
    show().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    link.publish({scan(QStringLiteral("Tavrick_a1")), scan(QStringLiteral("Tavrick_b2"))});
    const QStringList before = titles();
    ASSERT_EQ(before.size(), 2);
    // The more button of the first card takes the focus before that card's sensor moves.
    card(before[0])->moreButton()->setFocus(Qt::TabFocusReason);

    // Writing the assignment to the store, with no new scan, is enough for the cubit to move the
    // sensor; hence the wait below.
    assign(before[0], anna().id); // as the assign-athlete screen does

    ASSERT_TRUE(waitUntil([&] { return titles() == QStringList{before[1], QStringLiteral("Anna Lind")}; }));
    EXPECT_EQ(QApplication::focusWidget(), card(QStringLiteral("Anna Lind"))->moreButton())
        << "on the card of the sensor just assigned, now below the other";
}

// Tavrick_A1B2 and A1-B2 both show as A1B2, but scan() gives each product its own address. The
// devices therefore differ, and each gets its own card.
TEST_F(SensorsPageTest, TwoSensorsWhoseNamesCleanAlikeHaveACardEach)
{
    startCubit();
    show();
    link.publish({scan(QStringLiteral("Tavrick_A1B2")), scan(QStringLiteral("A1-B2"))});

    ASSERT_EQ(titles(), (QStringList{QStringLiteral("A1B2"), QStringLiteral("A1B2")}));
    EXPECT_NE(page->cards()[0]->sensor().device, page->cards()[1]->sensor().device);

    // Both clicks on the second card must act on that card's sensor alone: one sheet request and
    // one navigation.
    QTest::mouseClick(page->cards()[1]->moreButton(), Qt::LeftButton);
    QTest::mouseClick(page->cards()[1]->actionArea(), Qt::LeftButton);
    ASSERT_EQ(sheetsFor, QStringList{QStringLiteral("A1B2")});
    EXPECT_EQ(services.navigatorHost.log, QStringList{QStringLiteral("push:AssignAthlete")});

    // Only A1-B2 is still listed, so the remaining card is checked by product, since the titles
    // cannot tell them apart.
    link.publish({scan(QStringLiteral("A1-B2"))}); // the other one is pulled out
    ASSERT_EQ(page->cards().size(), 1);
    EXPECT_EQ(page->cards()[0]->sensor().device.product, QStringLiteral("A1-B2"));
}

// The next Return would act on whatever holds the focus: never on a sensor the user did not pick.
TEST_F(SensorsPageTest, ASensorPulledOutDuringItsActionLeavesTheFocusOnTheListNotOnAnotherSensor)
{
    assign(QStringLiteral("A1"), anna().id);
    assign(QStringLiteral("B2"), ben().id);
    for (const char* pulled : {"Anna Lind", "Ben Berg"}) {
        SCOPED_TRACE(pulled);
        // Closes the previous round's cubit before startCubit replaces it and show replaces the
        // page.
        if (cubit)
            cubit->close();
        startCubit();
        show().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        link.publish({scan(QStringLiteral("Tavrick_a1")), scan(QStringLiteral("Tavrick_b2"))});
        ASSERT_EQ(titles().size(), 2);
        // The title of the sensor that is not pulled out: index 1 if the pulled one is first, else
        // index 0.
        const QString stays = titles().at(titles().indexOf(QString::fromUtf8(pulled)) == 0 ? 1 : 0);
        QWidget* action = card(QString::fromUtf8(pulled))->actionArea();
        action->setFocus(Qt::TabFocusReason);
        QTest::keyClick(action, Qt::Key_Space);
        ASSERT_EQ(card(QString::fromUtf8(pulled))->actionArea()->label(), QStringLiteral("Syncing"));

        // Publishing only the other product unplugs the syncing sensor, and its sync then fails. A
        // failed sync is not among the statuses that keep an unplugged assigned sensor shown, so
        // its card goes.
        link.publish(
            {scan(pulled == std::string("Anna Lind") ? QStringLiteral("Tavrick_b2") : QStringLiteral("Tavrick_a1"))});
        link.syncs.back().script->push(
            SyncUploadResultCase::Failure{QStringLiteral("Sync failure"), QStringLiteral("gone")});

        ASSERT_TRUE(waitUntil([&] { return titles() == QStringList{stays}; }));
        // Finds the scroll area named "Your sensors"; the focus must land there, not on the
        // remaining card.
        QWidget* list = nullptr;
        for (auto* view : page->findChildren<QScrollArea*>())
            list = view->accessibleName() == QStringLiteral("Your sensors") ? view : list;
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_FALSE(card(stays)->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST_F(SensorsPageTest, TheSheetAndTheDialogOfTheTabActOnItsStateHolder)
{
    startCubit();
    link.publish({scan(QStringLiteral("Tavrick_a1"))});
    const Sensor a1 = state().liveSensors[0];

    // Uses the page's own overlays, not the fixture's recording ones. The sheet's "Erase sensor
    // data" item must start an erase on the cubit passed in.
    std::unique_ptr<QWidget> sheet(SensorsPage::overlays().sensorSheet(a1, state().firmwareInfo, *cubit)());
    for (QPushButton* item : static_cast<SensorSheet*>(sheet.get())->items()) {
        if (item->text() == QStringLiteral("Erase sensor data"))
            item->click();
    }
    EXPECT_EQ(state().liveSensors[0].actionStatus, ActionStatus{InProgressErase{}});

    int turnedOn = 0;
    // The dialog builder must produce an AutorunInactivityDialog; the counter only gives it a
    // callback to hold.
    std::unique_ptr<QWidget> dialog(SensorsPage::overlays().inactivityDialog([&] { ++turnedOn; })());
    EXPECT_NE(dynamic_cast<AutorunInactivityDialog*>(dialog.get()), nullptr);
    // Answers the erase that the sheet started, so it does not stay pending.
    link.erases[0].answer->release(true);
}

} // namespace

namespace
{

TEST_F(SensorsPageTest, LosingTheFocusForFiveMinutesTurnsTheEraseAutoRunOff)
{
    // The cases straddle the 300 s limit: 299 s away keeps the erase auto-run, and 300 s turns it
    // to none.
    const struct {
        const char* name;
        std::chrono::seconds awayFor;
        AutorunAction after;
    } cases[] = {
        {"back after 299 s", 299s, AutorunAction::erase},
        {"away for 300 s", 300s, AutorunAction::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (cubit)
            cubit->close();
        startCubit();
        show();
        cubit->autoRunChanged(AutorunAction::erase);
        // The page first sees the app active, so the inactive state that follows starts the time
        // away.
        page->lifecycle()->handleState(Qt::ApplicationActive);

        page->lifecycle()->handleState(Qt::ApplicationInactive);
        services.clock.advance(c.awayFor);
        page->lifecycle()->handleState(Qt::ApplicationActive);
        services.clock.advance(10s);

        // Checked both in the cubit state and in the label the header drop-down shows.
        EXPECT_EQ(state().currentAutorunAction, c.after);
        EXPECT_EQ(page->header()->autorunActions()->widget()->shownLabel(),
                  c.after == AutorunAction::erase ? QStringLiteral("Erase sensor data") : QStringLiteral("None"));
    }
}

} // namespace
