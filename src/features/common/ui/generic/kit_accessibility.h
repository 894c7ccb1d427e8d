#pragma once

#include <QAccessible>

class QWidget;

// The kit's part of the accessibility tree: every widget that implements AccessibleControl shows
// to screen readers with the role, state and value it declares and can be pressed through them;
// its inner widgets (icon, label) are not listed apart. Changes reach listening screen readers
// through the notices below. UI thread.
namespace KitAccessibility
{
// Registers the kit with Qt's accessibility, once per process (the first AccessibleControl does).
void install();
// The state flags set in `changed` have changed on `control`.
void stateChanged(QWidget* control, QAccessible::State changed);
// The value of `control` (AccessibleControl::accessibleValue) has changed.
void valueChanged(QWidget* control, const QString& value);
// `widget` (an alert) has something to say now: its name.
void announce(QWidget* widget);
} // namespace KitAccessibility
