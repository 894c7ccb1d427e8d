#include "app/app_theme_data.h"
#include "features/common/ui/custom/more_button.h"
#include "features/common/ui/generic/navigation_rail_tab.h"
#include "features/common/ui/semi_custom/plain_dropdown.h"
#include "features/common/ui/semi_custom/plain_rows.h"
#include "support/accessible_summary.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// A themed window and a count of the presses its controls report.
struct KitAccessibility : ::testing::Test {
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
        QApplication::processEvents();
        return widget;
    }
    static void press(QWidget* control, const QString& action)
    {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(node->actionInterface()->actionNames().contains(action));
        node->actionInterface()->doAction(action);
    }
    std::function<void()> counted()
    {
        return [this] { ++presses; };
    }
    QWidget window;
    QVBoxLayout* layout;
    int presses = 0;
};

using Item = PlainDropdownItem<int>;
const QList<Item> days{{14, "2 weeks"}, {30, "1 month"}};

} // namespace

TEST_F(KitAccessibility, EveryControlHasItsRoleNameAndState)
{
    auto named = [](QWidget* widget, const char* name) {
        widget->setAccessibleName(QString::fromUtf8(name));
        return widget;
    };
    auto* selectedTab = new NavigationRailTab();
    selectedTab->setSelected(true);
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
    auto* more = put(new MoreButton(counted()));
    auto* box = put(PlainCheckbox::create({.label = new QLabel("Erase"), .action = counted()}));
    auto* radio = put(PlainRadio::create(false, new QLabel("Ada"), counted()));
    QList<Item> picked;
    auto* dropdown =
        put(makePlainDropdown<int>(days, days[0], 15, 15, 120, [&](const Item& item) { picked << item; })->widget());

    press(more, QAccessibleActionInterface::pressAction());
    press(box, QAccessibleActionInterface::toggleAction());
    press(radio, QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(presses, 3);

    press(dropdown, QAccessibleActionInterface::showMenuAction());
    ASSERT_NE(dropdown->menu(), nullptr);
    dropdown->menu()->entries()[1]->click();
    EXPECT_EQ(picked, QList<Item>{days[1]});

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

    dropdown->setItems(days, days[1]);

    EXPECT_EQ(accessibleSummary(dropdown->widget()), "ComboBox|Keep uploaded .asi files|1 month|");
}
