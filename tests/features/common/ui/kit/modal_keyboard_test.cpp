/*
 * Checks that overlays keep the keyboard to themselves over a screen of a field and a button: a
 * busy overlay, confirm dialogs, sheets and the drop-down menu. Each test builds on the fixture,
 * which lays the screen into its window and counts the button's presses, so a count of zero shows
 * that no key reached the screen behind. Keys go through `press`, which sends them to the focused
 * widget, so every check follows the focus the application itself set. Several tests also read the
 * accessibility tree and expect the focus to land on the opener, or a sensible fallback, once an
 * overlay closes.
 */
#include "app/app_theme_data.h"
#include "features/common/ui/generic/navigation_rail_tab.h"
#include "features/common/ui/generic/overlay_route.h"
#include "features/common/ui/semi_custom/plain_back_bar.h"
#include "features/common/ui/semi_custom/plain_buttons.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_dropdown.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/common/ui/semi_custom/plain_sheet.h"
#include "features/common/ui/semi_custom/plain_text_button.h"
#include "features/common/ui/semi_custom/sure_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

// An active themed window holding a screen with a field and a button behind whatever overlay a
// test opens; counts the presses of that button.
struct ModalKeyboard : ::testing::Test {
    // Builds the screen as a column of the field and then the button, and fills the window with it
    // at no margin. The layouts reparent the three widgets, so the window, a value member, owns
    // and deletes them. The click connection uses the button as its context, so it goes away with
    // the button.
    ModalKeyboard()
    {
        window.resize(400, 600);
        AppThemeData::apply(window, AppTheme::initial());
        auto* layout = new QVBoxLayout(screen);
        layout->addWidget(field);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, button, [this] { ++presses; });
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(screen);
    }
    // Shows the window and waits until it is active, because key clicks and focus changes only
    // take effect in an active window. A failed wait ends only this helper, not the calling test.
    void showActive()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Presses a key where the keyboard focus is, as the keyboard would.
    void press(Qt::Key key)
    {
        // Sending the key to the focused widget, not to a chosen one, means an overlay that holds
        // the focus is what receives it. With no focus there is nowhere to send the key, so the
        // helper stops there.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    }
    // Where Tab takes the focus, `count` times.
    QList<QWidget*> tabThrough(int count)
    {
        // Collects the focus after each Tab, so a caller can check every stop. A stop with no
        // focus makes the next press fail.
        QList<QWidget*> visited;
        for (int i = 0; i < count; ++i) {
            press(Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        return visited;
    }

    QWidget window;
    QWidget* screen = new QWidget();
    QLineEdit* field = new QLineEdit();
    QPushButton* button = new QPushButton(QStringLiteral("Login"));
    int presses = 0;
};

} // namespace

TEST_F(ModalKeyboard, TheBusyOverlayKeepsTheKeyboardFromTheContent)
{
    // The screen leaves the window's layout before the overlay takes it as its content, so it ends
    // up inside the overlay and not in two places. The overlay starts with the content usable, as
    // the focus check below confirms.
    auto* content = screen;
    window.layout()->removeWidget(screen);
    auto* hud = ModalProgressHUD::create(false, content);
    window.layout()->addWidget(hud);
    showActive();
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);

    hud->setBusy(true);
    // Four Tabs, each followed by Space and Return, must neither land in the content nor press its
    // button.
    for (QWidget* focus : tabThrough(4)) {
        EXPECT_FALSE(content->isAncestorOf(focus));
        press(Qt::Key_Space);
        press(Qt::Key_Return);
    }
    EXPECT_EQ(presses, 0);
    button->setFocus(); // a screen that takes the focus while covered does not get it
    EXPECT_NE(QApplication::focusWidget(), button);

    // Once the overlay ends, a focus request on the button is granted again and Space reaches it.
    hud->setBusy(false);
    button->setFocus();
    press(Qt::Key_Space);
    EXPECT_EQ(presses, 1) << "the content takes keys again once the overlay is gone";
}

TEST_F(ModalKeyboard, TabCyclesInsideAnOpenDialogAndNeverReachesTheScreenBehind)
{
    showActive();
    button->setFocus();
    int yes = 0;
    OverlayRoute* dialog =
        OverlayRoute::showDialog(screen, SureDialog::create(QStringLiteral("Sure?"), [&] { ++yes; }));
    // Lets the dialog show and take the focus before its buttons are looked up by object name.
    QApplication::processEvents();
    auto* no = dialog->findChild<QPushButton*>(QStringLiteral("no"));
    auto* yesButton = dialog->findChild<QPushButton*>(QStringLiteral("yes"));

    // Five Tabs give enough stops to see the cycle. Stop 0 differs from stop 1 and equals stop 2,
    // so the focus alternates between two controls. Shift+Tab from stop 4 must therefore return to
    // stop 3.
    const QList<QWidget*> visited = tabThrough(5);
    for (QWidget* focus : visited)
        EXPECT_TRUE(dialog->isAncestorOf(focus));
    EXPECT_TRUE(visited.contains(no));
    EXPECT_TRUE(visited.contains(yesButton));
    EXPECT_NE(visited[0], visited[1]);
    EXPECT_EQ(visited[0], visited[2]) << "Tab wraps around inside the dialog";
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), visited[3]);

    // Space on the confirming button runs the dialog's action once, and the screen's button still
    // sees nothing.
    yesButton->setFocus();
    press(Qt::Key_Space);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(presses, 0);
}

TEST_F(ModalKeyboard, FocusStaysInTheTopOverlay)
{
    showActive();
    auto* sheetButton = new QPushButton(QStringLiteral("In the sheet"));
    // A sheet opens first and a dialog over it, so the dialog is the top overlay.
    OverlayRoute::showSheet(screen, sheetButton);
    OverlayRoute* dialog = OverlayRoute::showDialog(screen, SureDialog::create(QStringLiteral("Sure?"), [] {}));
    QApplication::processEvents();

    // Focusing a control of the lower sheet is turned away into the dialog, and Tab keeps the
    // focus there.
    sheetButton->setFocus();
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
    for (QWidget* focus : tabThrough(3))
        EXPECT_TRUE(dialog->isAncestorOf(focus));

    // Once the dialog closes, the sheet is on top and may take the focus.
    dialog->close();
    sheetButton->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), sheetButton) << "the sheet is the top overlay again";
}

// The accessible objects under `node` (itself included) whose name is `name`.
static QList<QAccessibleInterface*> accessibleNamed(QAccessibleInterface* node, const QString& name)
{
    // Walks depth-first, parent before children. A node counts only when it is not invisible, yet
    // its children are still searched. A null node, for example a child that cannot be reached,
    // adds nothing.
    QList<QAccessibleInterface*> found;
    if (!node)
        return found;
    if (node->text(QAccessible::Name) == name && !node->state().invisible)
        found << node;
    for (int i = 0; i < node->childCount(); ++i)
        found << accessibleNamed(node->child(i), name);
    return found;
}

TEST_F(ModalKeyboard, DropdownEntriesAreNamedInTheWindowsTreeAndPickedFromTheKeyboard)
{
    using Item = PlainDropdownItem<int>;
    // The labels hold ampersands, so the checks below also show that an ampersand is kept as a
    // literal character and not taken as a shortcut marker.
    const QList<Item> items = {Item{0, QStringLiteral("R&D")}, Item{1, QStringLiteral("Sales & Marketing")},
                               Item{2, QStringLiteral("Erase sensor data")}};
    QList<Item> changes;
    auto* dropdown = makePlainDropdown<int>(items, items[0], 15, 15, 120, [&](const Item& item) { changes << item; });
    window.layout()->addWidget(dropdown->widget());
    showActive();
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
    // While the menu is closed, no entry may be in the accessibility tree. The face shows the
    // chosen label and exposes it as its accessible value.
    EXPECT_TRUE(accessibleNamed(root, QStringLiteral("Sales & Marketing")).isEmpty()) << "closed: no entries";
    EXPECT_EQ(dropdown->widget()->shownLabel(), "R&D");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dropdown->widget())->text(QAccessible::Value), "R&D");

    // Space on the focused face opens the menu.
    dropdown->widget()->setFocus();
    press(Qt::Key_Space);
    PlainDropdownMenu* menu = dropdown->widget()->menu();
    ASSERT_NE(menu, nullptr);
    for (const Item& item : items) {
        // The face of the drop-down carries the chosen label too (as its value), but is no item.
        const auto named = accessibleNamed(root, item.label);
        // Exactly one list item per label. The face is named like the chosen entry, so only nodes
        // with the list item role are counted.
        EXPECT_EQ(std::count_if(named.begin(), named.end(),
                                [](QAccessibleInterface* node) { return node->role() == QAccessible::ListItem; }),
                  1)
            << item.label.toStdString();
    }
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), "R&D") << "opens on the chosen entry";
    // The focus starts on the first entry. Down moves to the second, Down again to the third, and
    // Up back to the second, which Return then picks.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), "Sales & Marketing");
    press(Qt::Key_Return);
    // The callback ran once with the picked entry, the menu is gone and the focus is back on the
    // face.
    EXPECT_EQ(changes, QList<Item>{items[1]});
    EXPECT_EQ(dropdown->widget()->menu(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), dropdown->widget()) << "the focus returns to the drop-down";

    // Down on the closed face also opens the menu. Escape closes it without a new pick.
    press(Qt::Key_Down);
    ASSERT_NE(dropdown->widget()->menu(), nullptr);
    press(Qt::Key_Escape);
    EXPECT_EQ(dropdown->widget()->menu(), nullptr);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(presses, 0) << "the screen behind saw no key";
}

TEST_F(ModalKeyboard, ReturnEnterAndSpacePressEveryKindOfButton)
{
    int pressed = 0;
    // One counter is shared by every kind of button, and each case resets it to zero before its
    // keys.
    const auto count = [&pressed] { ++pressed; };
    auto* dialog = new GenericDialogBody(QStringLiteral("Sure?"));
    auto* sheet = new PlainSheet({.dividedActions = true});
    auto* bar = new PlainBackBar(QString(), count, screen);
    auto* tab = new NavigationRailTab();
    QObject::connect(tab, &QAbstractButton::clicked, tab, count);
    const struct {
        const char* name;
        QAbstractButton* button;
    } cases[] = {
        {"filled button", PlainElevatedButton::create({.action = count, .label = "Login"})},
        {"outlined button", PlainOutlinedButton::create({.action = count, .label = "Delete all"})},
        {"text button", new PlainTextButton({.action = count, .label = "Forgot?"})},
        {"icon button",
         PlainIconButton::create(count, QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton))},
        {"dialog button", dialog->addAction(QStringLiteral("Yes"), count)},
        {"sheet row", sheet->addAction({[](QColor) { return QIcon(); }, QStringLiteral("Erase"), count})},
        {"back button", bar->backButton()},
        {"rail tab", tab},
    };
    // The dialog, sheet and bar go into the screen together with the buttons they hold. Buttons
    // that no holder took are added on their own.
    for (QWidget* holder : {static_cast<QWidget*>(dialog), static_cast<QWidget*>(sheet), static_cast<QWidget*>(bar)})
        screen->layout()->addWidget(holder);
    for (const auto& c : cases) {
        if (!c.button->parentWidget())
            screen->layout()->addWidget(c.button);
    }
    showActive();
    // Each button gets the focus as if by Tab, then Return, Enter and Space. Three counts mean
    // that each key pressed it once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pressed = 0;
        c.button->setFocus(Qt::TabFocusReason);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            press(key);
        EXPECT_EQ(pressed, 3);
    }

    // A button made with no action, given the keyboard focus and then Return, must leave the
    // counter at zero.
    auto* disabled = PlainElevatedButton::create({.label = "Login"});
    screen->layout()->addWidget(disabled);
    disabled->setFocus(Qt::TabFocusReason);
    pressed = 0;
    QTest::keyClick(disabled, Qt::Key_Return);
    EXPECT_EQ(pressed, 0) << "a button without an action ignores the key";
}

TEST_F(ModalKeyboard, AnOverlayOpensOnItsFirstControlAndGivesTheFocusBackToItsOpener)
{
    showActive();
    const struct {
        const char* name;
        std::function<void()> open;
        QString firstControl;
        Qt::Key closeWith;
    } cases[] = {
        {"dialog closed with Escape",
         [&] { OverlayRoute::showDialog(screen, SureDialog::create(QStringLiteral("Sure?"), [] {})); },
         QStringLiteral("No"), Qt::Key_Escape},
        {"dialog closed by its button",
         [&] { OverlayRoute::showDialog(screen, SureDialog::create(QStringLiteral("Sure?"), [] {})); },
         QStringLiteral("No"), Qt::Key_Return},
        {"sheet closed by its row",
         [&] {
             auto* sheet = new PlainSheet({.dividedActions = true});
             sheet->addAction({[](QColor) { return QIcon(); }, QStringLiteral("Erase"), [] {}});
             OverlayRoute::showSheet(screen, sheet);
         },
         QStringLiteral("Erase"), Qt::Key_Space},
    };
    // Before each case the screen's button takes the focus, so it is the opener that the overlay
    // must give the focus back to.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        button->setFocus(Qt::TabFocusReason);
        c.open();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // The focused control of the new overlay is identified by its accessible name.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->text(QAccessible::Name),
                  c.firstControl);
        // Escape dismisses the dialog, while Return or Space presses the focused control, and that
        // control closes its overlay. Overlays from earlier cases stay children of the screen, so
        // every one of them must be hidden.
        press(c.closeWith);
        for (OverlayRoute* route : screen->findChildren<OverlayRoute*>())
            EXPECT_FALSE(route->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), button) << "back on the control that opened it";
    }
    EXPECT_EQ(presses, 0);
}

TEST_F(ModalKeyboard, AnOverlayWhoseOpenerWentLeavesTheFocusOnTheScreenNotNowhere)
{
    showActive();
    auto* opener = new QPushButton(QStringLiteral("More"));
    screen->layout()->addWidget(opener);
    opener->setFocus(Qt::TabFocusReason);
    OverlayRoute* dialog = OverlayRoute::showDialog(screen, SureDialog::create(QStringLiteral("Sure?"), [] {}));
    // Deleting the opener while the dialog is open leaves no widget to give the focus back to.
    delete opener; // the card it was on went while the dialog was open

    dialog->close();

    // The focus falls back to the screen's first control, and the move must not select the field's
    // text.
    EXPECT_EQ(QApplication::focusWidget(), field) << "the first control of the screen";
    EXPECT_TRUE(field->selectedText().isEmpty()) << "no text is selected by the move";
}

TEST_F(ModalKeyboard, TheBusyOverlayGivesTheFocusBackWhenItEnds)
{
    auto* content = screen;
    window.layout()->removeWidget(screen);
    auto* hud = ModalProgressHUD::create(false, content);
    window.layout()->addWidget(hud);
    showActive();
    // The field has text, so a move that selected it would show in the last check.
    field->setText(QStringLiteral("ada@example.com"));
    button->setFocus(Qt::TabFocusReason);

    // While busy, the button loses the focus. When the busy state ends, the focus must go back to
    // the same button and leave the field's text unselected.
    hud->setBusy(true);
    EXPECT_NE(QApplication::focusWidget(), button);
    hud->setBusy(false);

    EXPECT_EQ(QApplication::focusWidget(), button);
    EXPECT_TRUE(field->selectedText().isEmpty());
}
