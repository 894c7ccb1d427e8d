/*
 * Drives MainPage over a real MainCubit and checks how the page follows the cubit. The rail stays
 * hidden until pageStarted's token step succeeds. A failed step shows the refresh container's
 * error panel, and retry brings back the same tab widgets. Rail clicks and the keyboard move
 * between tabs, application focus changes start and stop following the cloud assignments, and the
 * help item opens a page through the fixture's opener. The page is built lazily by page(), so each
 * test arranges the fixture first (build() or started(), scripted cloud replies) and only then
 * creates the page.
 */
#include "features/main/pages/main/main_page.h"

#include "app/app_lifecycle_listener.h"
#include "features/common/ui/generic/generic_refresh_container.h"
#include "features/common/ui/generic/navigation_rail_tab.h"
#include "features/main/pages/main/cloud_assignments_dialog.h"
#include "features/main/pages/main/main_navigation_rail.h"
#include "main_cubit_fixture.h"
#include "support/accessible_summary.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace MainCubitFixtures;

namespace
{

// The main page over a real MainCubit, with three plain tab pages.
class MainPageTest : public MainCubitTest
{
protected:
    // Builds the page on the first call only and returns that same page afterwards, so tabPages
    // keeps the very widgets handed to MainPage. It dereferences cubit, so the fixture must have
    // built it before this runs.
    MainPage& page()
    {
        if (!page_) {
            for (const char* name : {"sensors page", "uploads page", "settings page"}) {
                auto* tab = new QWidget();
                tab->setObjectName(QString::fromLatin1(name));
                // Gives each tab a focusable child with the text "In <name>", which the keyboard
                // test expects to reach right after the rail's Help item.
                new QPushButton(QStringLiteral("In ") + QString::fromLatin1(name), tab);
                tabPages << tab;
            }
            page_ = std::make_unique<MainPage>(*cubit, tabPages);
            // The page is shown so that isVisible() reflects a real window; showsTabs() and the
            // retry-button check depend on this.
            page_->resize(750, 600);
            page_->show();
        }
        return *page_;
    }
    // Both checks are needed: isVisibleTo tells whether the rail is hidden inside the page, while
    // isVisible also requires the page window itself to be shown.
    bool showsTabs() { return page().rail()->isVisibleTo(page_.get()) && page().rail()->isVisible(); }

    QList<QWidget*> tabPages;
    std::unique_ptr<MainPage> page_;
};

TEST_F(MainPageTest, TheRailAppearsOnlyOnceTheTokenStepSucceeded)
{
    build();
    page();
    EXPECT_FALSE(showsTabs()) << "the spinner stands in for the whole page";

    // Running pageStarted to completion performs the token step; after it the rail shows and the
    // first tab is current.
    runTask(cubit->pageStarted());

    EXPECT_TRUE(showsTabs());
    EXPECT_EQ(page().tabs()->currentWidget(), tabPages[0]);
}

TEST_F(MainPageTest, AFailedTokenStepShowsTheErrorPanelAndRetryBringsTheSameTabsBack)
{
    // Expired credentials and a 500 reply on the reauthenticate path together make the token step
    // fail.
    setCredentialsExpiredAgo(72h);
    cloud().script("POST", FakeCloud::reauthenticatePath, {Reply::json(500, json::object())});
    build();
    page();
    runTask(cubit->pageStarted());
    ASSERT_FALSE(showsTabs());
    GenericRefreshContainer* container = page().refreshContainer();
    EXPECT_TRUE(container->retryButton()->isVisible());
    EXPECT_EQ(container->errorMessage()->text(), AppTexts::genericErrorMsg());
    // A QPointer turns null if its widget is deleted, so the checks after retry prove that the
    // original sensors widget survived instead of being rebuilt.
    const QPointer<QWidget> sensorsPage = tabPages[0];

    // With the script dropped, the retried reauthentication gets the fake cloud's normal reply and
    // can succeed.
    cloud().clearScript("POST", FakeCloud::reauthenticatePath);
    QTest::mouseClick(container->retryButton(), Qt::LeftButton);

    // Retry runs asynchronously, so the test polls until the rail shows.
    ASSERT_TRUE(waitUntil([&] { return showsTabs(); }));
    ASSERT_FALSE(sensorsPage.isNull());
    EXPECT_EQ(page().tabs()->currentWidget(), sensorsPage.data());
}

TEST_F(MainPageTest, RailDestinationsSwitchTabsAndKeepEveryPage)
{
    started();
    page();
    const QPointer<QWidget> sensorsPage = tabPages[0];

    QTest::mouseClick(page().rail()->destination(MainTab::uploadsTab.index), Qt::LeftButton);
    EXPECT_EQ(cubit->state().currentTab, MainTab::uploadsTab);
    EXPECT_EQ(page().tabs()->currentWidget(), tabPages[1]);
    EXPECT_TRUE(page().rail()->destination(1)->isSelected());
    EXPECT_FALSE(page().rail()->destination(0)->isSelected());
    // Only the selected destination carries "selected" in its accessible summary; the others leave
    // that part empty.
    EXPECT_EQ(accessibleSummary(page().rail()->destination(1)), "PageTab|Uploads||selected");
    EXPECT_EQ(accessibleSummary(page().rail()->destination(0)), "PageTab|Sensors||");

    QTest::mouseClick(page().rail()->destination(MainTab::sensorsTab.index), Qt::LeftButton);
    EXPECT_EQ(page().tabs()->currentWidget(), sensorsPage.data());
}

TEST_F(MainPageTest, ReachabilityAloneLeavesTheSelectedTab)
{
    started();
    page();
    // Settings is selected first, so any reset to the first tab would show up in the check below.
    cubit->tabChangeRequested(MainTab::settingsTab.index);

    // With the monitor answering false, the offline notice flips the cubit's connectivity flag;
    // that update is asynchronous, hence the wait.
    monitor->defaultAnswer = false;
    monitor->notice(QStringLiteral("offline"));
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().isInternetConnected; }));

    EXPECT_TRUE(showsTabs());
    EXPECT_EQ(page().tabs()->currentWidget(), tabPages[2]);
}

TEST_F(MainPageTest, EveryRailItemHasItsNameAndHelpOpensTheSupportPage)
{
    started();
    MainNavigationRail* rail = page().rail();
    const QStringList summaries{QStringLiteral("PageTab|Sensors||selected"), QStringLiteral("PageTab|Uploads||"),
                                QStringLiteral("PageTab|Settings||")};
    for (int index = 0; index < summaries.size(); ++index) {
        EXPECT_EQ(accessibleSummary(rail->destination(index)), summaries[index]);
        // StrongFocus lets each destination take focus both by Tab and by click.
        EXPECT_EQ(rail->destination(index)->focusPolicy(), Qt::StrongFocus);
    }
    EXPECT_EQ(accessibleSummary(rail->helpItem()), "Button|Help||");

    QTest::mouseClick(rail->helpItem(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return !opener->opened.isEmpty(); }));
    // Only the path of the first opened URL is compared.
    EXPECT_EQ(QUrl(opener->opened[0]).path(), QStringLiteral("/tavrick-sync-for-mac-and-pc"));
}

// A plain TEST: the dialog needs no cubit or fixture.
TEST(CloudAssignmentsDialog, ShowsTitleAndNoticeWithOneButton)
{
    CloudAssignmentsDialog dialog;

    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
              QStringLiteral("Sensor Assignments Are Now Stored in the Cloud"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("Sensor assignments will be stored under your account. Any future changes to your sensor "
                             "assignments will apply to all your devices automatically.\n\nNote: Your sensor "
                             "assignments are unique to your account."));
    // findChildren searches recursively, so exactly one button anywhere in the dialog is allowed.
    const auto buttons = dialog.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("OK"));
}

} // namespace

namespace
{

TEST_F(MainPageTest, FocusNoticesStartAndStopFollowingTheCloudList)
{
    // The cloud list is set before started(), and the assertion below requires the cubit to be
    // following it from the start.
    setCloudAssignments({});
    started();
    page();
    ASSERT_TRUE(cubit->isFollowingCloudAssignments());
    // Each row feeds one application state to the page's lifecycle listener, followed by the
    // expected flag. Active starts following and an Inactive after Active stops it, but an
    // Inactive right after Suspended leaves it running.
    const struct {
        Qt::ApplicationState state;
        bool following;
    } steps[] = {
        {Qt::ApplicationActive, true},    {Qt::ApplicationInactive, false}, {Qt::ApplicationHidden, false},
        {Qt::ApplicationInactive, false}, {Qt::ApplicationActive, true},    {Qt::ApplicationSuspended, true},
        {Qt::ApplicationInactive, true},  {Qt::ApplicationActive, true},    {Qt::ApplicationInactive, false},
    };
    int step = 0;
    for (const auto& s : steps) {
        // The step index shows which row of the table failed.
        SCOPED_TRACE(step++);
        page().lifecycle()->handleState(s.state);
        EXPECT_EQ(cubit->isFollowingCloudAssignments(), s.following);
    }
}

} // namespace

namespace
{

TEST_F(MainPageTest, TheKeyboardGoesDownTheRailThenIntoTheSelectedTab)
{
    started();
    page();
    // The window is activated so that focus and key events reach the page.
    page().activateWindow();
    page().rail()->destination(0)->setFocus();

    QStringList order{page().focusWidget()->accessibleName()};
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(page().focusWidget(), Qt::Key_Tab);
        QWidget* focused = page().focusWidget();
        auto* button = qobject_cast<QAbstractButton*>(focused);
        // Tab pages' buttons have no accessible name, so their text is recorded instead.
        order << (focused->accessibleName().isEmpty() && button ? button->text() : focused->accessibleName());
    }

    // Four Tab presses walk the remaining destinations and Help, then enter the current tab's
    // button.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Sensors"), QStringLiteral("Uploads"), QStringLiteral("Settings"),
                                  QStringLiteral("Help"), QStringLiteral("In sensors page")}));
}

} // namespace
