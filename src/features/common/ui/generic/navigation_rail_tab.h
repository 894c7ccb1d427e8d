#pragma once

#include "features/common/ui/generic/accessible_control.h"

#include <QToolButton>

// One destination of a navigation rail: a tool button (the screen gives it its icon, label and
// look) that is a Tab stop of its own and that screen readers meet as a page tab, selected or not.
// A press only reports itself (clicked); the screen says which destination is selected.
class NavigationRailTab final : public QToolButton, public AccessibleControl
{
    Q_OBJECT
public:
    explicit NavigationRailTab(QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::PageTab; }
    void addAccessibleState(QAccessible::State& state) const override;
    bool pressFromAccessibility() override;

private:
    bool selected_ = false;
};
