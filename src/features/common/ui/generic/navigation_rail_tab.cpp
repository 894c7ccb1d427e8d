/*
 * Keeps the selected flag that the accessible state reports, and tells screen readers when it
 * changes. A press from a screen reader runs the button's own click.
 */
#include "features/common/ui/generic/navigation_rail_tab.h"

#include "features/common/ui/generic/kit_accessibility.h"

NavigationRailTab::NavigationRailTab(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void NavigationRailTab::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    // Only the selected bit is marked as changed. A call that changes nothing has already returned
    // and sends nothing.
    QAccessible::State changed;
    changed.selected = true;
    KitAccessibility::stateChanged(this, changed);
}

void NavigationRailTab::addAccessibleState(QAccessible::State& state) const
{
    state.selectable = true;
    state.selected = selected_;
}

bool NavigationRailTab::pressFromAccessibility()
{
    click();
    return true;
}
