#include "app/app_theme_data.h"
#include "features/common/ui/generic/overlay_route.h"
#include "features/common/ui/semi_custom/plain_buttons.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_dropdown.h"
#include "features/common/ui/semi_custom/sure_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

// An active themed window holding a screen with a field and a button behind whatever overlay a
// test opens; counts the presses of that button.
struct ModalKeyboard : ::testing::Test {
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
    void showActive()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Presses a key where the keyboard focus is, as the keyboard would.
    void press(Qt::Key key)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    }
    // Where Tab takes the focus, `count` times.
    QList<QWidget*> tabThrough(int count)
    {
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
    auto* content = screen;
    window.layout()->removeWidget(screen);
    auto* hud = ModalProgressHUD::create(false, content);
    window.layout()->addWidget(hud);
    showActive();
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);

    hud->setBusy(true);
    for (QWidget* focus : tabThrough(4)) {
        EXPECT_FALSE(content->isAncestorOf(focus));
        press(Qt::Key_Space);
        press(Qt::Key_Return);
    }
    EXPECT_EQ(presses, 0);
    button->setFocus(); // a screen that takes the focus while covered does not get it
    EXPECT_NE(QApplication::focusWidget(), button);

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
    QApplication::processEvents();
    auto* no = dialog->findChild<QPushButton*>(QStringLiteral("no"));
    auto* yesButton = dialog->findChild<QPushButton*>(QStringLiteral("yes"));

    const QList<QWidget*> visited = tabThrough(5);
    for (QWidget* focus : visited)
        EXPECT_TRUE(dialog->isAncestorOf(focus));
    EXPECT_TRUE(visited.contains(no));
    EXPECT_TRUE(visited.contains(yesButton));
    EXPECT_NE(visited[0], visited[1]);
    EXPECT_EQ(visited[0], visited[2]) << "Tab wraps around inside the dialog";
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), visited[3]);

    yesButton->setFocus();
    press(Qt::Key_Space);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(presses, 0);
}

TEST_F(ModalKeyboard, FocusStaysInTheTopOverlay)
{
    showActive();
    auto* sheetButton = new QPushButton(QStringLiteral("In the sheet"));
    OverlayRoute::showSheet(screen, sheetButton);
    OverlayRoute* dialog = OverlayRoute::showDialog(screen, SureDialog::create(QStringLiteral("Sure?"), [] {}));
    QApplication::processEvents();

    sheetButton->setFocus();
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
    for (QWidget* focus : tabThrough(3))
        EXPECT_TRUE(dialog->isAncestorOf(focus));

    dialog->close();
    sheetButton->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), sheetButton) << "the sheet is the top overlay again";
}

TEST_F(ModalKeyboard, DropdownEntriesShowOutsideTextAsItIsAndOpenFromTheKeyboard)
{
    using Item = PlainDropdownItem<int>;
    const QList<Item> items = {Item{0, QStringLiteral("R&D")}, Item{1, QStringLiteral("Sales & Marketing")}};
    QList<Item> changes;
    auto* dropdown = makePlainDropdown<int>(items, items[0], 15, 15, 120, [&](const Item& item) { changes << item; });
    window.layout()->addWidget(dropdown->widget());
    showActive();
    QMenu* menu = dropdown->widget()->menu();

    QAccessibleInterface* entries = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->childCount(), 2);
    EXPECT_EQ(entries->child(0)->text(QAccessible::Name), "R&D");
    EXPECT_EQ(entries->child(1)->text(QAccessible::Name), "Sales & Marketing");
    EXPECT_EQ(dropdown->widget()->shownLabel(), "R&D");
    EXPECT_EQ(dropdown->widget()->accessibleName(), "R&D");

    dropdown->widget()->setFocus();
    press(Qt::Key_Space);
    EXPECT_TRUE(menu->isVisible());
    menu->actions()[1]->trigger();
    menu->hide();
    EXPECT_EQ(changes, QList<Item>{items[1]});
}
