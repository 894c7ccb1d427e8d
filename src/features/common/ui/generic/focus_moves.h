#pragma once

#include <functional>

class QWidget;

// Where the keyboard focus goes when what holds it goes away (an overlay closes, a page or a bar
// leaves): back where it was, else as near as it can be. Moving the focus on purpose beforehand
// also keeps the toolkit from passing it on by Tab order, which would select a text field's text.
namespace FocusMoves
{
using Filter = std::function<bool(const QWidget*)>;

// An enabled Tab stop that shows when `area` shows and that no showing modal barrier covers. (The
// focus may go to a window that does not show yet: it takes it when it does.)
bool canTake(const QWidget* widget, const QWidget* area);
// A field that takes typed text.
bool takesText(const QWidget* widget);
// The first widget of `area` (area itself included) in Tab order that can take the focus and
// that `accept` (when given) accepts, a control that acts before a view that is a stop only to be
// scrolled; null when there is none.
QWidget* firstControl(QWidget* area, const Filter& accept = {});
// Focuses the first control of `preferred` (itself when it can take the focus), else of its
// nearest ancestor up to `area` that has one; when `preferred` is gone or outside `area`, the
// first control of `area`. False when nothing took the focus.
bool giveBack(QWidget* preferred, QWidget* area, const Filter& accept = {});
// Takes the focus away from inside `area` without passing it on; returns who had it (or null).
QWidget* takeFrom(QWidget* area);
} // namespace FocusMoves
