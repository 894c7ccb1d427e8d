/*
 * Drives OnboardingPage and MigratedPage with clicks and drags in a shown window, over a real
 * OnboardingCubit and LocalStore. settled waits until the PageView stops moving and returns its
 * page. drag presses, moves in two steps and releases across the middle of the pager. buttons
 * reads the main button's text and whether Skip is visible. shownPages asks the accessibility
 * layer which pages are visible. Tests check that the cubit, the dots and the visible page follow
 * each turn, and that Skip disappears on the last page. They also check the item layout sizes and
 * the navigation logged on finishing.
 */
#include "features/common/pages/migrated/migrated_cubit.h"
#include "features/common/pages/migrated/migrated_page.h"
#include "features/common/pages/onboarding/onboarding_cubit.h"
#include "features/common/pages/onboarding/onboarding_page.h"

#include "app/app_navigator.h"
#include "app/app_theme_data.h"
#include "features/common/ui/generic/generic_plain_elevated_button.h"
#include "features/common/ui/generic/page_view.h"
#include "features/common/ui/semi_custom/plain_page_view_indicator.h"
#include "features/common/ui/semi_custom/plain_text_button.h"
#include "support/local_store_harness.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/recording_navigator_host.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

// The onboarding page in a window over a real local store.
struct OnboardingPageTest : ::testing::Test {
    OnboardingPageTest()
    {
        navigator.attach(&host);
        window.resize(750, 600);
        AppThemeData::apply(window, AppTheme::initial());
        (new QVBoxLayout(&window))->addWidget(page);
        window.show();
        // Lets the layout and the show take effect before tests read sizes.
        QApplication::processEvents();
    }
    PageView* pager() const { return page->pager(); }
    // The page the pager settled on once it stopped moving.
    int settled()
    {
        // If the pager is still moving when waitUntil gives up, the expectation fails, but the
        // current page is returned anyway.
        EXPECT_TRUE(waitUntil([&] { return !pager()->isMoving(); }));
        return pager()->currentPage();
    }
    // Drags the pages by `fraction` of the width (positive: towards the next page) and lets go.
    void drag(double fraction)
    {
        const int y = pager()->height() / 2;
        // For a pager 700 pixels wide and a fraction of 0.5, from is 350 + 175 = 525 and to is 350
        // - 175 = 175. The press moves leftwards by half the width, and a negative fraction swaps
        // the two ends.
        const int from = pager()->width() / 2 + static_cast<int>(fraction * pager()->width() / 2);
        const int to = pager()->width() / 2 - static_cast<int>(fraction * pager()->width() / 2);
        QTest::mousePress(pager(), Qt::LeftButton, {}, QPoint(from, y));
        QTest::mouseMove(pager(), QPoint((from + to) / 2, y));
        QTest::mouseMove(pager(), QPoint(to, y));
        QTest::mouseRelease(pager(), Qt::LeftButton, {}, QPoint(to, y));
    }
    // "Got it" / "Get started", and whether "Skip" shows (its room stays either way).
    QStringList buttons() const
    {
        EXPECT_GT(page->skipButton()->height(), 0);
        return {page->mainButton()->text(), page->skipButton()->isVisible() ? "Skip" : "no Skip"};
    }
    // The pages the window shows (and screen readers meet as showing).
    QList<int> shownPages() const
    {
        QList<int> shown;
        for (int index = 0; index < pager()->count(); ++index) {
            // A page counts as shown when its accessible state does not have the invisible flag.
            if (!QAccessible::queryAccessibleInterface(pager()->page(index))->state().invisible)
                shown << index;
        }
        return shown;
    }

    LocalStoreHarness local;
    LocalStore& store = local.open(true);
    RecordingNavigatorHost host;
    AppNavigator navigator;
    OnboardingCubit cubit{{navigator, store}};
    QWidget window;
    OnboardingPage* page = new OnboardingPage(cubit);
};

// The expected buttons() results on the middle pages and on the last page.
const QStringList middlePage = {"Got it", "Skip"};
const QStringList lastPage = {"Get started", "no Skip"};

} // namespace

TEST_F(OnboardingPageTest, GotItTurnsThePagesAndGetStartedOnTheLastOneOpensTheMainPage)
{
    // Four clicks on the main button move from page 0 to page 4. After each turn, the pager, the
    // cubit, the dots and the one visible page must agree.
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(buttons(), middlePage);
        QTest::mouseClick(page->mainButton(), Qt::LeftButton);
        EXPECT_EQ(settled(), index + 1);
        EXPECT_EQ(cubit.state().currentPageIndex, index + 1);
        EXPECT_EQ(page->dots()->currentPage(), index + 1);
        EXPECT_EQ(shownPages(), QList<int>{index + 1}) << "pages out of the view are not shown";
    }
    EXPECT_EQ(buttons(), lastPage);
    EXPECT_TRUE(host.log.isEmpty());
    // Every visible button on the last page must have an accessible name.
    for (QAbstractButton* control : window.findChildren<QAbstractButton*>()) {
        if (!control->isVisible())
            continue;
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty())
            << "no unnamed button on the last page";
    }

    // childAt returning the page itself means no child widget lies at the centre of the hidden
    // Skip, so a click there logs no navigation.
    const QPoint whereSkipWas = page->skipButton()->mapTo(&window, page->skipButton()->rect().center());
    EXPECT_EQ(window.childAt(whereSkipWas), page) << "nothing to tap where Skip was";
    QTest::mouseClick(page->skipButton(), Qt::LeftButton);
    EXPECT_TRUE(host.log.isEmpty()) << "nothing to tap where Skip was";
    QTest::mouseClick(page->mainButton(), Qt::LeftButton);
    EXPECT_EQ(host.log, QStringList{"replaceAll:Main"});
    EXPECT_TRUE(store.shownOnboarding());
}

TEST_F(OnboardingPageTest, DraggingToTheLastPageAndBackChangesTheButtons)
{
    // 0.3 of the width stays short of half, so the pager returns to page 0. The 0.6 drags pass
    // half.
    drag(0.3);
    EXPECT_EQ(settled(), 0) << "a drag short of the middle turns no page";
    EXPECT_EQ(cubit.state().currentPageIndex, 0);
    for (int index = 1; index <= 4; ++index) {
        drag(0.6);
        EXPECT_EQ(settled(), index);
    }
    EXPECT_EQ(cubit.state().currentPageIndex, 4);
    EXPECT_EQ(buttons(), lastPage);

    drag(-0.6);
    EXPECT_EQ(settled(), 3);
    EXPECT_EQ(buttons(), middlePage);
    for (int expected : {2, 1, 0, 0}) { // the last drag starts on the first page
        drag(-0.6);
        EXPECT_EQ(settled(), expected);
    }
    EXPECT_EQ(cubit.state().currentPageIndex, 0);
}

TEST_F(OnboardingPageTest, SkipMarksOnboardingShownAndOpensTheMainPage)
{
    QTest::mouseClick(page->mainButton(), Qt::LeftButton);
    ASSERT_EQ(settled(), 1);
    QTest::mouseClick(page->skipButton(), Qt::LeftButton);
    EXPECT_EQ(host.log, QStringList{"replaceAll:Main"});
    EXPECT_TRUE(store.shownOnboarding());
}

TEST_F(OnboardingPageTest, TheFourthImageIsHalfAsHighAndTheLastPageHasNoMessage)
{
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        // Items and images are found by their object names. Image heights are 50 for index 3 and
        // 100 otherwise. The labels that are direct children are the title, the subtitle and the
        // message. The last page has only two labels because it has no message.
        const QWidget* item = pager()->page(index)->findChild<QWidget*>(QStringLiteral("onboardingItem%1").arg(index));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->findChild<QWidget*>(QStringLiteral("onboardingImage"))->sizeHint().height(),
                  index == 3 ? 50 : 100);
        const QList<QLabel*> texts = item->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(texts.size(), index == 4 ? 2 : 3);
        EXPECT_EQ(texts[1]->font().pixelSize(), 16);
        EXPECT_EQ(texts[1]->font().bold(), index != 4) << "the subtitle is bold but on the last page";
    }
}

TEST(MigratedPage, GotItOpensOnboarding)
{
    RecordingNavigatorHost host;
    AppNavigator navigator;
    navigator.attach(&host);
    MigratedCubit cubit({navigator});
    LogCapture log;
    MigratedPage page(cubit);
    // Building the page logs exactly one rebuild line, with the initial state.
    EXPECT_EQ(log.messages(QStringLiteral("MigratedPage")), QStringList{"rebuild state=MigratedState()"});
    EXPECT_EQ(page.button()->text(), "Got it");
    QTest::mouseClick(page.button(), Qt::LeftButton);
    EXPECT_EQ(host.log, QStringList{"replaceAll:Onboarding"});
}
