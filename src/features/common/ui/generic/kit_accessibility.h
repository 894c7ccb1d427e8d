#pragma once

#include <QAccessible>

class QWidget;

// The kit's part of the accessibility tree: every widget that implements AccessibleControl shows
// to screen readers with the role, state and value it declares and can be pressed through them;
// a value is also readable as text. The inner widgets of a leaf control (icon, label) are not
// listed apart. Whatever a showing modal barrier lies over (the page under a dialog, a sheet or an
// open list) is left out of the tree of our own containers and the main window until the barrier
// goes. Changes reach listening screen readers through the notices below. UI thread.
namespace KitAccessibility
{
// Registers the kit with Qt's accessibility, once per process: the application object does, after
// Qt's own widgets and before any window.
void install();
// The state flags set in `changed` have changed on `control`.
void stateChanged(QWidget* control, QAccessible::State changed);
// The value of `control` (AccessibleControl::accessibleValue) has changed.
void valueChanged(QWidget* control, const QString& value);
// `widget` (an alert) has something to say now: its name.
void announce(QWidget* widget);
// `barrier` showed or went: what it lies over left the tree or came back.
void coverChanged(QWidget* barrier);
} // namespace KitAccessibility
