/*
 * Checks the focus ring of kit controls by grabbing the window where a control is, without and
 * with keyboard focus, and counting pixels whose colour changed by a contrast ratio of at least
 * 3:1. Each `controls` entry builds one control into a holder; the fixture climbs from the
 * focusable widget to the holder's direct child, lays that out, and adds the holder below a line
 * edit that takes the focus elsewhere. Tests require changed pixels at least equal to the
 * control's perimeter, no change once focus leaves, a ring hidden by a mouse press until a key, no
 * new accessible child, and a ring clear of a tight control's parts.
 */
#include "app/app_theme_data.h"
#include "features/common/ui/custom/more_button.h"
#include "features/common/ui/generic/focus_ring.h"
#include "features/common/ui/generic/generic_dialog_body.h"
#include "features/common/ui/generic/navigation_rail_tab.h"
#include "features/common/ui/semi_custom/plain_back_bar.h"
#include "features/common/ui/semi_custom/plain_buttons.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_dropdown.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/common/ui/semi_custom/plain_rows.h"
#include "features/common/ui/semi_custom/plain_sheet.h"
#include "features/common/ui/semi_custom/plain_text_button.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(QRgb a, QRgb b)
{
    // sRGB relative luminance from 0 to 1: each channel is linearised, then weighted toward green.
    const auto luminance = [](QRgb rgb) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Order-independent. Example: black against white gives (1 + 0.05) / (0 + 0.05) = 21; two
    // equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every focusable control of the kit, each built into `parent`; returns the widget that takes the focus.
struct Control {
    const char* name;
    std::function<QWidget*(QWidget* parent)> build;
};

// Several builders return a widget inside a larger component (the dialog's action, the drop-down's
// widget, the field's edit, the back bar's button, the sheet's row), which is why put climbs to
// the component.
const Control controls[] = {
    {"filled button", [](QWidget* p) { return PlainElevatedButton::create({.action = [] {}, .label = "Login"}, p); }},
    {"outlined button",
     [](QWidget* p) { return PlainOutlinedButton::create({.action = [] {}, .label = "Delete all"}, p); }},
    {"text button", [](QWidget* p) { return new PlainTextButton({.action = [] {}, .label = "Forgot?"}, p); }},
    {"dialog button", [](QWidget* p) { return (new GenericDialogBody("Sure?", p))->addAction("Yes", nullptr); }},
    {"more button", [](QWidget* p) { return new MoreButton([] {}, p); }},
    {"check box row",
     [](QWidget* p) {
         return PlainCheckbox::create({.ticked = true, .label = new QLabel("Overwrite"), .action = [] {}}, p);
     }},
    {"radio row",
     [](QWidget* p) {
         return PlainRadio::create(
             false, new QLabel("Ada"), [] {}, p);
     }},
    {"drop-down",
     [](QWidget* p) {
         const QList<PlainDropdownItem<int>> items{{1, "1 day"}, {5, "5 days"}};
         return makePlainDropdown<int>(items, items[1], 15, 15, 120, nullptr, p)->widget();
     }},
    {"text field", [](QWidget* p) { return PlainTextFormField::create({.hintText = "Email"}, p)->edit(); }},
    {"icon button",
     [](QWidget* p) {
         // The icon button is built at size 24 with a standard style icon, so no app icon is
         // needed.
         return PlainIconButton::create([] {}, QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton), 24, p);
     }},
    {"rail tab",
     [](QWidget* p) {
         auto* tab = new NavigationRailTab(p);
         tab->setText("Uploads");
         return tab;
     }},
    {"back button",
     [](QWidget* p) {
         return (new PlainBackBar(
                     "Developer Tools", [] {}, p))
             ->backButton();
     }},
    {"sheet row",
     [](QWidget* p) {
         return (new PlainSheet({.dividedActions = true}, p))
             ->addAction({[](QColor) { return QIcon(); }, "Erase", [] {}});
     }},
    {"scrolling list",
     [](QWidget* p) {
         auto* list = new QScrollArea(p);
         list->setWidget(new QLabel("Your sensors"));
         return list;
     }},
};

// An active themed window on the page background with one control and a field to hold the focus
// elsewhere.
struct FocusRingTest : ::testing::Test {
    FocusRingTest()
    {
        window.resize(400, 300);
        AppThemeData::apply(window, AppTheme::initial());
        // The window paints its themed background under the controls, so the grabs have a fixed
        // background for the ring to contrast against.
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        // The line edit stays at index 0 and each case's holder at index 1, which the loops remove
        // with takeAt(1).
        layout->addWidget(elsewhere);
    }
    QWidget* put(const Control& control)
    {
        auto* holder = new QWidget();
        QWidget* focusable = control.build(holder);
        QWidget* top = focusable; // the control, or the component that holds it
        // Requires build to place the focusable widget somewhere under the holder.
        while (top->parentWidget() != holder)
            top = top->parentWidget();
        (new QVBoxLayout(holder))->addWidget(top);
        layout->addWidget(holder);
        return focusable;
    }
    void showActive()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // What the window shows where `control` is.
    QImage shot(QWidget* control)
    {
        // Lets focus changes repaint before the grab.
        QApplication::processEvents();
        // Only the control's own rectangle is grabbed, so the counted ring pixels lie within it,
        // in the control's coordinates.
        return window.grab(QRect(control->mapTo(&window, QPoint()), control->size())).toImage();
    }

    // The control without the focus, and the points of it where the ring stands out once it has the
    // focus: colours of at least 3:1 against what lay there before.
    struct Ring {
        QImage without;
        QList<QPoint> points;
    };
    Ring ringAround(QWidget* focusable)
    {
        // Focus moves away first, so the first shot shows the control with no ring.
        elsewhere->setFocus(Qt::TabFocusReason);
        Ring ring{shot(focusable), {}};
        focusable->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(focusable->hasFocus());
        const QImage with = shot(focusable);
        // Both shots must be the same size for the pixel-by-pixel comparison to line up.
        EXPECT_EQ(ring.without.size(), with.size());
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (contrast(ring.without.pixel(x, y), with.pixel(x, y)) >= 3)
                    ring.points << QPoint(x, y);
            }
        }
        return ring;
    }

    QWidget window;
    QVBoxLayout* layout;
    QLineEdit* elsewhere = new QLineEdit();
};

} // namespace

TEST_F(FocusRingTest, EveryFocusableControlShowsAClearRingOnlyWithTheFocus)
{
    for (const Control& control : controls) {
        SCOPED_TRACE(control.name);
        QWidget* focusable = put(control);
        showActive();
        const Ring ring = ringAround(focusable);

        // A ring all around, in colours that stand out against what lay there before.
        EXPECT_GE(ring.points.size(), 2 * (focusable->width() + focusable->height()));
        // The ring must be reported around the focusable widget itself, not the component that
        // holds it.
        EXPECT_EQ(FocusRing::shownAround(window), focusable);

        elsewhere->setFocus(Qt::TabFocusReason);
        // Pixel-identical to the first shot once focus leaves.
        EXPECT_EQ(shot(focusable), ring.without) << "the ring goes with the focus";
        // Deleting the holder deletes the control too, and the next control takes index 1.
        delete layout->takeAt(1)->widget();
    }
}

TEST_F(FocusRingTest, AMousePressHidesTheRingUntilTheNextKey)
{
    QWidget* button = put(controls[0]);
    showActive();
    button->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(FocusRing::shownAround(window), button);

    // The click keeps the focus on the button but hides the ring.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(FocusRing::shownAround(window), nullptr);
    EXPECT_TRUE(button->hasFocus());

    // Shift alone, with no character, is enough to bring the ring back.
    QTest::keyClick(button, Qt::Key_Shift);
    EXPECT_EQ(FocusRing::shownAround(window), button);
}

TEST_F(FocusRingTest, TheRingIsNoObjectOfTheAccessibilityTree)
{
    QWidget* button = put(controls[0]);
    showActive();
    // The holder's accessible children are counted before the focus arrives; a ring that joined
    // the accessibility tree under the holder would raise the count.
    QAccessibleInterface* holder = QAccessible::queryAccessibleInterface(button->parentWidget());
    const int children = holder->childCount();

    button->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(FocusRing::shownAround(window), button);

    EXPECT_EQ(holder->childCount(), children);
}

// Controls whose box or circle sits at their edge and whose label takes what room is left.
TEST_F(FocusRingTest, TheRingCoversNothingThatATightControlShows)
{
    const Control tight[] = {
        {"check box with a long label",
         [](QWidget* p) {
             // A long wrapped label fills the width, leaving the ring little spare room around the
             // box.
             auto* label = new QLabel("Overwrite the assignments of every sensor that the imported file also names");
             label->setWordWrap(true);
             return PlainCheckbox::create({.ticked = true, .label = label, .action = [] {}}, p);
         }},
        {"radio row",
         [](QWidget* p) {
             return PlainRadio::create(
                 true, new QLabel("Ada Lovelace"), [] {}, p);
         }},
    };
    for (const Control& control : tight) {
        SCOPED_TRACE(control.name);
        QWidget* focusable = put(control);
        showActive();
        const Ring ring = ringAround(focusable);
        ASSERT_EQ(FocusRing::shownAround(window), focusable);

        // The ring lies outside what the control holds.
        const QList<QWidget*> parts = focusable->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(parts.isEmpty());
        EXPECT_GE(ring.points.size(), 2 * (focusable->width() + focusable->height()));
        // Counts ring points that fall inside any part's rectangle; any such point means the ring
        // is drawn over something the control shows.
        const auto covered = std::count_if(ring.points.cbegin(), ring.points.cend(), [&](QPoint point) {
            return std::any_of(parts.cbegin(), parts.cend(),
                               [&](const QWidget* part) { return part->geometry().contains(point); });
        });
        EXPECT_EQ(covered, 0) << "the ring lies over the box, the circle or the label";
        delete layout->takeAt(1)->widget();
    }
}
