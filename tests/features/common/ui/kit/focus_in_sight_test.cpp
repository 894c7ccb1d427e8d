/*
 * Checks that a scroll area brings a focused control fully into view when focus arrives by Tab,
 * Backtab or code, and again when the control moves or the view shrinks, including through a
 * scroll area inside another. It also checks that a mouse click or the user's own scrolling leaves
 * the view where it is. The fixture builds a themed window of a button, a 200-high view over
 * twelve 50-high rows, and a button; "shown" means the viewport contains the control's whole
 * rectangle. The tests never scroll to the control themselves.
 */
#include "app/app_theme_data.h"

#include "support/wait_until.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

// An active themed window: a button, a view 200 high over twelve buttons 50 high, a button.
struct FocusInSight : ::testing::Test {
    FocusInSight()
    {
        AppThemeData::apply(window, AppTheme::initial());
        auto* column = new QVBoxLayout(&window);
        column->addWidget(before);
        view->setFixedHeight(200);
        view->setFocusPolicy(Qt::NoFocus); // as the screens' views: Tab goes to the rows
        // A resizable widget lets the content take its layout's height, so the rows keep 50 px
        // each and the content runs far past the 200-high view.
        view->setWidgetResizable(true);
        view->setWidget(content);
        rows = new QVBoxLayout(content);
        for (int i = 0; i < 12; ++i) {
            auto* button = new QPushButton(QStringLiteral("Row %1").arg(i));
            button->setFixedHeight(50);
            rows->addWidget(button);
            buttons << button;
        }
        column->addWidget(view);
        column->addWidget(after);
        // 320 high holds the two buttons and the fixed 200-high view, so only the view scrolls.
        window.resize(300, 320);
        window.show();
        window.activateWindow();
    }
    // Whether `area` shows `widget` whole.
    static bool shownIn(const QScrollArea* area, const QWidget* widget)
    {
        // Maps the widget's origin into viewport coordinates and requires the whole rectangle
        // inside, so a row cut at an edge counts as not shown.
        return area->viewport()->rect().contains(QRect(widget->mapTo(area->viewport(), QPoint()), widget->size()));
    }
    bool shown(const QWidget* widget) const { return shownIn(view, widget); }
    QScrollBar* bar() const { return view->verticalScrollBar(); }
    // A few turns of the event loop, for what is done after the layouts of this turn.
    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    }

    QWidget window;
    // Created before the constructor body runs; the layouts there reparent them under `window`,
    // which deletes them.
    QPushButton* before = new QPushButton(QStringLiteral("Before"));
    QPushButton* after = new QPushButton(QStringLiteral("After"));
    QScrollArea* view = new QScrollArea();
    QWidget* content = new QWidget();
    // Set in the constructor; tests add rows to it later.
    QVBoxLayout* rows = nullptr;
    QList<QPushButton*> buttons;
};

TEST_F(FocusInSight, TheViewScrollsToTheFocusedControlWhateverMovedTheFocusThere)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct {
        const char* name;
        bool scrolledToTheEnd;
        std::function<void()> move;
        QPushButton* focused;
    } cases[] = {
        {"Tab from the control before the view", true,
         [&] {
             before->setFocus(Qt::TabFocusReason);
             QTest::keyClick(before, Qt::Key_Tab);
         },
         buttons.first()},
        {"Shift+Tab from the control after the view", false,
         [&] {
             after->setFocus(Qt::TabFocusReason);
             QTest::keyClick(after, Qt::Key_Backtab);
         },
         buttons.last()},
        {"the app gives a control the focus", false, [&] { buttons[7]->setFocus(Qt::OtherFocusReason); }, buttons[7]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts scrolled away from its target: to the end for the first row, to the top
        // for the last row and row 7. The assert makes sure the target starts hidden, so a pass
        // means the view moved.
        bar()->setValue(c.scrolledToTheEnd ? bar()->maximum() : 0);
        ASSERT_FALSE(shown(c.focused));
        c.move();
        // Confirms focus reached the expected row before its visibility is judged.
        ASSERT_EQ(QApplication::focusWidget(), c.focused);
        EXPECT_TRUE(shown(c.focused)) << "scrolled to " << bar()->value();
    }
}

TEST_F(FocusInSight, AFocusedControlThatMovesInItsContentOrAViewThatShrinksIsShownAgain)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct {
        const char* name;
        QPushButton* focused;
        std::function<void()> change;
    } cases[] = {
        {"rows come above it", buttons[1],
         [&] {
             // Five 50-high rows inserted at index 0 push row 1 down by more than 250 px, past the
             // bottom of the 200-high view.
             for (int i = 0; i < 5; ++i) {
                 auto* row = new QPushButton(QStringLiteral("New %1").arg(i));
                 row->setFixedHeight(50);
                 rows->insertWidget(0, row);
             }
         }},
        {"the window gets smaller", buttons[2], [&] { view->setFixedHeight(80); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar()->setValue(0);
        c.focused->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(shown(c.focused));
        c.change();
        // Polls, because the view may only catch up after further layout passes.
        EXPECT_TRUE(waitUntil([&] { return shown(c.focused); })) << "scrolled to " << bar()->value();
    }
}

TEST_F(FocusInSight, AClickAndTheUsersOwnScrollingLeaveTheViewWhereItIs)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    buttons[3]->setFocus(Qt::TabFocusReason);
    // Row 3 keeps the focus while the user scrolls to the end; the view must stay there.
    bar()->setValue(bar()->maximum());
    settle();
    EXPECT_EQ(bar()->value(), bar()->maximum()) << "the user scrolled away from the focused control";

    // Row 5 cut at the bottom of the view; a click on what shows of it.
    bar()->setValue(buttons[5]->y() + 25 - 200);
    const int scrolled = bar()->value();
    ASSERT_FALSE(shown(buttons[5]));
    QTest::mouseClick(buttons[5], Qt::LeftButton, {}, QPoint(20, 10));
    settle();
    EXPECT_TRUE(buttons[5]->hasFocus());
    // The view stays put although the clicked row is now focused and only half shown.
    EXPECT_EQ(bar()->value(), scrolled) << "the row stays under the pointer";
}

TEST_F(FocusInSight, AViewInsideAViewBothScrollToTheFocusedControl)
{
    // Six 50-high rows in a 120-high view need inner scrolling, and the inner view sits below the
    // twelve outer rows, so the outer view must scroll too.
    auto* inner = new QScrollArea();
    inner->setFixedHeight(120);
    inner->setWidgetResizable(true);
    auto* innerContent = new QWidget();
    auto* innerRows = new QVBoxLayout(innerContent);
    QList<QPushButton*> innerButtons;
    for (int i = 0; i < 6; ++i) {
        innerButtons << new QPushButton(QStringLiteral("Inner %1").arg(i));
        innerButtons.last()->setFixedHeight(50);
        innerRows->addWidget(innerButtons.last());
    }
    inner->setWidget(innerContent);
    rows->addWidget(inner); // below the twelve rows of the outer view
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    settle();

    // Focus given by code, with no key press or click.
    innerButtons.last()->setFocus(Qt::OtherFocusReason);

    EXPECT_TRUE(shownIn(inner, innerButtons.last()));
    EXPECT_TRUE(shownIn(view, innerButtons.last()));
}

} // namespace
