/*
 * Checks the view returned by `VerticalScroll::wrap`. It is a tab stop only when it has something
 * to scroll and no control inside, it answers the scroll keys, it never scrolls sideways, and a
 * page's first control is chosen over it. The fixture puts a field above the view so that Tab has
 * a start, and `show` waits until the window is active and laid out before the test reads scroll
 * ranges or focus.
 */
#include "app/app_theme_data.h"
#include "features/common/ui/generic/focus_moves.h"
#include "features/common/ui/generic/vertical_scroll.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

// A column `height` high that holds `controls` buttons at its top.
QWidget* column(int height, int controls = 0)
{
    // Buttons sit at the top above a stretch, and the minimum height forces the column to be at
    // least `height` tall.
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    for (int i = 0; i < controls; ++i)
        layout->addWidget(new QPushButton(QStringLiteral("Control %1").arg(i)));
    layout->addStretch(1);
    content->setMinimumHeight(height);
    return content;
}

// An active themed window, 300 × 300: a field, then the view under test filling the rest.
struct VerticalScrollView : ::testing::Test {
    VerticalScrollView()
    {
        AppThemeData::apply(window, AppTheme::initial());
        layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        window.resize(300, 300);
    }
    QScrollArea* show(QWidget* content)
    {
        QScrollArea* view = VerticalScroll::wrap(content);
        view->setAccessibleName(QStringLiteral("Text"));
        layout->addWidget(view, 1);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QApplication::processEvents(); // laid out
        return view;
    }
    // A widget is a tab stop when its focus policy includes tab focus.
    static bool isStop(const QWidget* widget) { return widget->focusPolicy() & Qt::TabFocus; }

    QWidget window;
    QVBoxLayout* layout;
    QLineEdit* field = new QLineEdit();
};

TEST_F(VerticalScrollView, ATextTallerThanItsViewIsATabStopThatTheScrollKeysMove)
{
    QScrollArea* view = show(column(2000));
    field->setFocus(Qt::TabFocusReason);
    // A view with only tall text is reached by Tab from the field.
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view);

    QScrollBar* bar = view->verticalScrollBar();
    const int end = bar->maximum();
    const struct {
        const char* name;
        int from;
        Qt::Key key;
        int to;
    } cases[] = {
        {"Down", 0, Qt::Key_Down, bar->singleStep()},
        {"Page Down", 0, Qt::Key_PageDown, bar->pageStep()},
        {"End", 0, Qt::Key_End, end},
        {"Up", end, Qt::Key_Up, end - bar->singleStep()},
        {"Page Up", end, Qt::Key_PageUp, end - bar->pageStep()},
        {"Home", end, Qt::Key_Home, 0},
    };
    // Each case sets its starting position first, so that Up, Page Up and Home start from the end
    // and the others from the top.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar->setValue(c.from);
        QTest::keyClick(view, c.key);
        EXPECT_EQ(bar->value(), c.to);
    }
}

TEST_F(VerticalScrollView, OnlyAViewWithSomethingToScrollAndNoControlInsideIsATabStop)
{
    const struct {
        const char* name;
        int height;
        int controls;
        bool stop;
    } cases[] = {
        {"a text that fits", 100, 0, false},
        {"a text taller than the view", 2000, 0, true},
        {"controls reach what is taller than the view", 2000, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QScrollArea* view = show(column(c.height, c.controls));
        EXPECT_EQ(isStop(view), c.stop);
        // Each case's view is deleted, so the next case lays out alone under the field.
        delete view;
    }

    QScrollArea* view = show(column(500));
    ASSERT_TRUE(isStop(view));
    // Growing the window to 800 makes the 500-pixel column fit, and the view must drop out of the
    // tab order without being wrapped again.
    window.resize(300, 800);
    QApplication::processEvents();
    EXPECT_FALSE(isStop(view)) << "the window grew, the text fits";
}

TEST_F(VerticalScrollView, TheScrollKeysAlsoMoveTheViewFromAControlInsideThatDoesNotUseThem)
{
    QWidget* content = column(2000, 1);
    QScrollArea* view = show(content);
    auto* control = content->findChild<QPushButton*>();
    control->setFocus(Qt::TabFocusReason);

    // End and Page Up sent to a button inside the view scroll it, while the button keeps the
    // focus.
    QTest::keyClick(control, Qt::Key_End);
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    QTest::keyClick(control, Qt::Key_PageUp);
    EXPECT_EQ(view->verticalScrollBar()->value(),
              view->verticalScrollBar()->maximum() - view->verticalScrollBar()->pageStep());
    EXPECT_TRUE(control->hasFocus());
}

TEST_F(VerticalScrollView, TheContentTakesTheViewsWidthAndNeverScrollsSideways)
{
    auto* content = new QLabel(QStringLiteral("One line of text that asks for more room than the view of 300 has"));
    // Guards the premise: the label asks for more than the window's width.
    ASSERT_GT(content->minimumSizeHint().width(), 300);
    QScrollArea* view = show(content);

    EXPECT_EQ(content->width(), view->viewport()->width());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
}

// A page opens on what it asks the user to act on; its text is one Shift+Tab away.
TEST_F(VerticalScrollView, APageStartsOnItsFirstControlThatActsRatherThanOnItsText)
{
    auto* page = new QWidget();
    auto* pageColumn = new QVBoxLayout(page);
    QScrollArea* text = VerticalScroll::wrap(column(2000));
    text->setAccessibleName(QStringLiteral("Text"));
    pageColumn->addWidget(text, 1);
    auto* button = new QPushButton(QStringLiteral("Got it"));
    pageColumn->addWidget(button);
    layout->addWidget(page, 1);
    window.show();
    QApplication::processEvents();
    // The text is taller than its view, so it is a tab stop that could take the first focus.
    ASSERT_TRUE(isStop(text));

    EXPECT_EQ(FocusMoves::firstControl(page), button);
    // Once the button is hidden, the text is the only stop left.
    button->hide();
    EXPECT_EQ(FocusMoves::firstControl(page), text) << "the text, when nothing else takes the focus";
}

} // namespace
