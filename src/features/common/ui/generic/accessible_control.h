#pragma once

#include "features/common/ui/generic/kit_accessibility.h"

#include <QAccessible>
#include <QString>

// What a control tells screen readers beyond the name it is given: its role (button, check box,
// page tab...), its state and its value, and how to press it. Every widget that implements it is
// shown so in the accessibility tree, as a leaf (KitAccessibility).
class AccessibleControl
{
public:
    AccessibleControl() { KitAccessibility::install(); }
    virtual ~AccessibleControl() = default;

    virtual QAccessible::Role accessibleRole() const = 0;
    // Adds the control's own flags (checked, selected, disabled...) to those of its widget.
    virtual void addAccessibleState(QAccessible::State& state) const { Q_UNUSED(state) }
    // Read after the name, as the chosen entry of a drop-down; empty: none.
    virtual QString accessibleValue() const { return {}; }
    // Acts as a click would; false when it cannot be pressed now.
    virtual bool pressFromAccessibility() { return false; }
};
