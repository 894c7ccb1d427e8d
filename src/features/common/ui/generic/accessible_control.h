#pragma once

#include <QAccessible>
#include <QString>

#include <optional>

// What a control tells screen readers beyond the name it is given: its role (button, check box,
// page tab, dialog...), its state and its value, and how to press it. Every widget that implements
// it is shown so in the accessibility tree (KitAccessibility): as a leaf, unless its child widgets
// are objects of their own.
class AccessibleControl
{
public:
    virtual ~AccessibleControl() = default;

    virtual QAccessible::Role accessibleRole() const = 0;
    // Adds the control's own flags (checked, selected, disabled...) to those of its widget.
    virtual void addAccessibleState(QAccessible::State& state) const { Q_UNUSED(state) }
    // Read after the name, as the chosen entry of a drop-down, and offered as the control's text;
    // none: the control has no value.
    virtual std::optional<QString> accessibleValue() const { return std::nullopt; }
    // Acts as a click would; false when it cannot be pressed now.
    virtual bool pressFromAccessibility() { return false; }
    // Whether its child widgets are objects of their own (the entries of a list, the controls of a
    // dialog) rather than parts of this one (the icon and label of a button).
    virtual bool listsChildren() const { return false; }
};
