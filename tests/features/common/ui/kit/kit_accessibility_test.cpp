/*
 * Checks, through Qt's accessibility interfaces, what screen readers get from the kit's controls,
 * drop-down lists and dialogs. The KitAccessibility fixture shows one themed window with a
 * vertical layout. put adds a control and processes events so its accessible node reflects the
 * laid-out widget. press fires a named accessible action, and counted hands out callbacks that all
 * raise one shared press count. Expected summaries from accessibleSummary are bar-separated
 * fields, with role, name, value and states in that order as the strings show. The tests also
 * check that open lists and dialogs are listed under their window, and that the screen behind a
 * dialog is not.
 */
#include "app/app_theme_data.h"
#include "features/common/ui/custom/more_button.h"
#include "features/common/ui/generic/navigation_rail_tab.h"
#include "features/common/ui/generic/overlay_route.h"
#include "features/common/ui/semi_custom/error_details_sheet.h"
#include "features/common/ui/semi_custom/info_dialog.h"
#include "features/common/ui/semi_custom/plain_dropdown.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/common/ui/semi_custom/plain_rows.h"
#include "features/common/ui/semi_custom/plain_sheet.h"
#include "features/common/ui/semi_custom/sure_dialog.h"
#include "support/accessible_summary.h"
#include "support/qt_printers.h"

#include <QAbstractButton>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// A themed window and a count of the presses its controls report.
struct KitAccessibility : ::testing::Test {
    // The window is shown before any control is added, so each put must process events itself for
    // the new control to be laid out and polished.
    KitAccessibility()
    {
        window.resize(400, 600);
        AppThemeData::apply(window, AppTheme::initial());
        layout = new QVBoxLayout(&window);
        window.show();
    }
    template <typename W> W* put(W* widget)
    {
        layout->addWidget(widget);
        // Running queued events here lets layout and polish finish before a test queries the
        // control's accessible node.
        QApplication::processEvents();
        return widget;
    }
    // ASSERT_TRUE inside a void helper only returns from press, not from the calling test, so a
    // missing action is reported and the test goes on.
    static void press(QWidget* control, const QString& action)
    {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(node->actionInterface()->actionNames().contains(action));
        node->actionInterface()->doAction(action);
    }
    // Every returned callback captures the fixture and raises the same counter, so the count is
    // the total across all controls built with it.
    std::function<void()> counted()
    {
        return [this] { ++presses; };
    }
    QWidget window;
    QVBoxLayout* layout;
    int presses = 0;
};

using Item = PlainDropdownItem<int>;
// Two entries whose first is the initial choice in every test, so picking or setting the second
// shows a visible change of value.
const QList<Item> days{{14, "2 weeks"}, {30, "1 month"}};

// What a screen reader reads as the text of `widget`; none without a text.
std::optional<QString> textOf(QWidget* widget)
{
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(widget)->textInterface();
    if (!text)
        return std::nullopt;
    // Reading from 0 to characterCount returns the whole text, not a slice.
    return text->text(0, text->characterCount());
}

} // namespace

TEST_F(KitAccessibility, EveryControlHasItsRoleNameAndState)
{
    // Sets the accessible name and hands the widget back, so a control can be named inline inside
    // the table below.
    auto named = [](QWidget* widget, const char* name) {
        widget->setAccessibleName(QString::fromUtf8(name));
        return widget;
    };
    // Built and selected before the table, so it enters the table already in its selected state.
    auto* selectedTab = new NavigationRailTab();
    selectedTab->setSelected(true);
    // Each row pairs a control with its expected summary; for example, the radio built with a null
    // action expects the states "checkable disabled", while the one with an action expects
    // "checkable checked".
    const struct {
        const char* name;
        QWidget* control;
        const char* summary;
    } cases[] = {
        {"more button", new MoreButton([] {}), "Button|More||"},
        {"ticked check box",
         named(PlainCheckbox::create({.ticked = true, .label = new QLabel("Overwrite"), .action = [] {}}),
               "Overwrite in case of conflict"),
         "CheckBox|Overwrite in case of conflict||checkable checked"},
        {"check box", named(PlainCheckbox::create({.label = new QLabel("Erase"), .action = [] {}}), "Erase"),
         "CheckBox|Erase||checkable"},
        {"selected radio", named(PlainRadio::create(true, new QLabel("Ada"), [] {}), "Ada Lovelace"),
         "RadioButton|Ada Lovelace||checkable checked"},
        {"radio without action", named(PlainRadio::create(false, new QLabel("Bo"), nullptr), "Bo Berg"),
         "RadioButton|Bo Berg||checkable disabled"},
        {"drop-down",
         named(makePlainDropdown<int>(days, days[0], 15, 15, 120, nullptr)->widget(), "Keep uploaded .asi files"),
         "ComboBox|Keep uploaded .asi files|2 weeks|"},
        {"rail tab", named(new NavigationRailTab(), "Sensors"), "PageTab|Sensors||"},
        {"selected rail tab", named(selectedTab, "Uploads"), "PageTab|Uploads||selected"},
    };
    // Controls accumulate in the same layout across rows; none is removed between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.control);
        EXPECT_EQ(accessibleSummary(c.control), QString::fromUtf8(c.summary));
        // One object, like the toolkit's own controls: its icon and label are no objects of their own.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(c.control)->childCount(), 0);
    }
}

TEST_F(KitAccessibility, ScreenReadersPressToggleAndOpenThroughTheirActions)
{
    // The three buttons share one counter through counted, so after the three presses the total
    // must be exactly 3.
    auto* more = put(new MoreButton(counted()));
    auto* box = put(PlainCheckbox::create({.label = new QLabel("Erase"), .action = counted()}));
    auto* radio = put(PlainRadio::create(false, new QLabel("Ada"), counted()));
    QList<Item> picked;
    auto* dropdown =
        put(makePlainDropdown<int>(days, days[0], 15, 15, 120, [&](const Item& item) { picked << item; })->widget());

    // The button answers the press action, while the check box and radio answer toggle; each runs
    // its callback once.
    press(more, QAccessibleActionInterface::pressAction());
    press(box, QAccessibleActionInterface::toggleAction());
    press(radio, QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(presses, 3);

    // Opening through the show-menu action must create the menu; clicking entry 1 then hands the
    // callback the item {30, "1 month"}, and nothing else.
    press(dropdown, QAccessibleActionInterface::showMenuAction());
    ASSERT_NE(dropdown->menu(), nullptr);
    dropdown->menu()->entries()[1]->click();
    EXPECT_EQ(picked, QList<Item>{days[1]});

    // A radio with a null action must not offer toggle at all, not merely ignore it.
    auto* idle = put(PlainRadio::create(false, new QLabel("Bo"), nullptr));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(idle)->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()))
        << "a radio without an action offers none";
}

TEST_F(KitAccessibility, ADropdownKeepsItsNameWhenItsChoiceChanges)
{
    auto* dropdown = makePlainDropdown<int>(days, days[0], 15, 15, 120, nullptr);
    dropdown->widget()->setAccessibleName(QStringLiteral("Keep uploaded .asi files"));
    put(dropdown->widget());

    // Replacing the items with the second one chosen must change only the value field, to "1
    // month", while the set accessible name stays.
    dropdown->setItems(days, days[1]);

    EXPECT_EQ(accessibleSummary(dropdown->widget()), "ComboBox|Keep uploaded .asi files|1 month|");
}

TEST_F(KitAccessibility, ADropdownReadsItsChoiceAsTextAndItsOpenListSelectsTheChosenEntry)
{
    auto* dropdown = makePlainDropdown<int>(days, days[0], 15, 15, 120, nullptr);
    dropdown->widget()->setAccessibleName(QStringLiteral("Keep uploaded .asi files"));
    put(dropdown->widget());
    // The drop-down exposes its shown choice through the text interface; a MoreButton has none, so
    // textOf yields nullopt.
    EXPECT_EQ(textOf(dropdown->widget()), "2 weeks");
    dropdown->setItems(days, days[1]);
    EXPECT_EQ(textOf(dropdown->widget()), "1 month");
    EXPECT_EQ(textOf(put(new MoreButton([] {}))), std::nullopt) << "a control without a value has no text";

    dropdown->widget()->openMenu();
    ASSERT_NE(dropdown->widget()->menu(), nullptr);
    // The list is reached as the accessible parent of the first entry; QList::value gives a null
    // pointer instead of crashing when there are no entries.
    QAccessibleInterface* list =
        QAccessible::queryAccessibleInterface(dropdown->widget()->menu()->entries().value(0))->parent();
    ASSERT_NE(list, nullptr);
    // The open list takes the drop-down's accessible name and is expected to carry the selected
    // state on the chosen entry.
    EXPECT_EQ(accessibleSummary(list), "List|Keep uploaded .asi files||");
    EXPECT_TRUE(isListedUnderItsWindow(list));
    EXPECT_EQ(childSummaries(list), (QStringList{"ListItem|2 weeks||", "ListItem|1 month||selected"}));

    // Changing the items while the list is open must move the selected state within the same list
    // object.
    dropdown->setItems(days, days[0]); // a new state while the list is open
    EXPECT_EQ(childSummaries(list), (QStringList{"ListItem|2 weeks||selected", "ListItem|1 month||"}));
    press(dropdown->widget()->menu()->entries()[1], QAccessibleActionInterface::pressAction());
    // Pressing an entry's accessible action picks it, and the menu is gone afterwards.
    EXPECT_EQ(dropdown->widget()->menu(), nullptr) << "an entry is picked through its action";
}

// Every question and sheet over a screen: a modal dialog named by its title or question, whose
// first focused control the question describes, over a screen the tree does not list meanwhile.
TEST(KitDialogs, AreModalDialogsNamedByTheirQuestionOverAScreenTheTreeLeavesOut)
{
    // A main window whose screen holds one button, used to see whether the tree hides the screen
    // while a dialog is open and restores it afterwards.
    QMainWindow window;
    window.resize(400, 600);
    AppThemeData::apply(window, AppTheme::initial());
    auto* screen = new QWidget();
    auto* behind = new QPushButton(QStringLiteral("Log out"), screen);
    new QVBoxLayout(screen);
    screen->layout()->addWidget(behind);
    window.setCentralWidget(screen);
    window.show();
    // Waiting for activation is needed so that the dialog's first control can actually receive
    // focus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Builds a sheet with a title line, a second line and one action whose icon factory ignores
    // the colour; the blank-title case shows the name falling back to the next line.
    const auto sheet = [](const QString& title) {
        auto* content = new PlainSheet({});
        content->addLine(new QLabel(title));
        content->addLine(new QLabel(QStringLiteral("Sensor name: C3D4")));
        content->addAction({[](QColor) { return QIcon(); }, QStringLiteral("Erase"), [] {}});
        return content;
    };
    // Each row opens one overlay and gives its expected dialog summary, the summary of the control
    // that gets focus first, and that control's description; the yes/no question, for example,
    // focuses its No button.
    const struct {
        const char* name;
        std::function<OverlayRoute*(QWidget*)> open;
        const char* dialog;
        const char* focus;
        const char* description;
    } cases[] = {
        {"yes/no question",
         [](QWidget* on) {
             return OverlayRoute::showDialog(on, SureDialog::create(QStringLiteral("Log out?"), [] {}));
         },
         "Dialog|Log out?||", "Button|No||", "Log out?"},
        {"message",
         [](QWidget* on) { return OverlayRoute::showDialog(on, InfoDialog::create(QStringLiteral("Saved."))); },
         "Dialog|Saved.||", "Button|OK||", "Saved."},
        {"sheet", [&](QWidget* on) { return OverlayRoute::showSheet(on, sheet(QStringLiteral("Ben Okafor"))); },
         "Dialog|Ben Okafor||", "Button|Erase||", "Ben Okafor"},
        {"sheet whose first line is blank", [&](QWidget* on) { return OverlayRoute::showSheet(on, sheet(QString())); },
         "Dialog|Sensor name: C3D4||", "Button|Erase||", "Sensor name: C3D4"},
        {"error details",
         [](QWidget* on) {
             return OverlayRoute::showSheet(
                 on, new ErrorDetailsSheet(QStringLiteral("Upload failed"), QStringLiteral("HTTP 500")));
         },
         "Dialog|Upload failed||", "Client|Upload failed||", "Upload failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(isListedUnderItsWindow(behind));
        // QPointer turns null if the overlay is deleted, so a stale pointer is never dereferenced
        // by the checks below.
        QPointer<OverlayRoute> overlay = c.open(&window);
        QApplication::processEvents();

        EXPECT_EQ(accessibleSummary(overlay.data()), QString::fromUtf8(c.dialog));
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(overlay)->state().modal);
        EXPECT_TRUE(isListedUnderItsWindow(overlay.data()));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(overlay->isAncestorOf(focus));
        EXPECT_EQ(accessibleSummary(focus), QString::fromUtf8(c.focus));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Description),
                  QString::fromUtf8(c.description));
        EXPECT_TRUE(isListedUnderItsWindow(focus));
        EXPECT_FALSE(isListedUnderItsWindow(behind)) << "the screen under it is left out";

        overlay->close();
        EXPECT_TRUE(isListedUnderItsWindow(behind)) << "and back once it closes";
        // Runs pending deferred deletions before the next case, so objects scheduled with
        // deleteLater do not linger into it.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
