/*
 * Finds and moves the keyboard focus among a widget's descendants. `canTake` decides which widgets
 * qualify. `firstControlIn` walks the focus chain from a scope, preferring acting controls over
 * scroll views. `giveBack` searches outward from a preferred widget up to the area, and `takeFrom`
 * clears the focus inside an area without passing it on.
 */
#include "features/common/ui/generic/focus_moves.h"

#include "features/common/ui/generic/modal_barrier.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

bool FocusMoves::canTake(const QWidget* widget, const QWidget* area)
{
    // Every Tab bit of the policy must be set. The area itself only needs not to be hidden; any
    // other widget must be visible relative to the area.
    return widget && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
           widget->isEnabled() && (widget == area ? !widget->isHidden() : widget->isVisibleTo(area)) &&
           !ModalBarrier::isCovered(widget);
}

namespace
{

// The first control inside `scope` (itself included) that shows when `area` shows. A view that
// is a stop only to be scrolled (a text) comes after every control that acts.
QWidget* firstControlIn(QWidget* scope, const QWidget* area, const FocusMoves::Filter& accept)
{
    QWidget* firstView = nullptr;
    QWidget* widget = scope;
    do {
        // The focus chain runs through the whole window, so widgets outside the scope are skipped
        // until the chain comes back around to the scope.
        if ((widget == scope || scope->isAncestorOf(widget)) && FocusMoves::canTake(widget, area) &&
            (!accept || accept(widget))) {
            if (!qobject_cast<QAbstractScrollArea*>(widget))
                return widget;
            // The first scroll view is kept only as a fallback if no other control follows.
            if (!firstView)
                firstView = widget;
        }
        widget = widget->nextInFocusChain();
    } while (widget && widget != scope);
    return firstView;
}

} // namespace

bool FocusMoves::takesText(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* text = qobject_cast<const QTextEdit*>(widget);
    const auto* plain = qobject_cast<const QPlainTextEdit*>(widget);
    // Text and plain-text edits count only when they are editable.
    return (text && !text->isReadOnly()) || (plain && !plain->isReadOnly());
}

QWidget* FocusMoves::firstControl(QWidget* area, const Filter& accept)
{
    return area ? firstControlIn(area, area, accept) : nullptr;
}

bool FocusMoves::giveBack(QWidget* preferred, QWidget* area, const Filter& accept)
{
    QWidget* control = nullptr;
    if (preferred && (preferred == area || area->isAncestorOf(preferred))) {
        // Tries `preferred`, then each parent up to and including `area`. For example, a
        // now-disabled button inside a panel yields the panel's first control, else the area's.
        for (QWidget* near = preferred; near && !control; near = near == area ? nullptr : near->parentWidget())
            control = firstControlIn(near, area, accept);
    } else {
        control = firstControl(area, accept);
    }
    if (control)
        control->setFocus(Qt::OtherFocusReason);
    return control != nullptr;
}

QWidget* FocusMoves::takeFrom(QWidget* area)
{
    QWidget* focus = area ? area->window()->focusWidget() : nullptr;
    if (!focus || (focus != area && !area->isAncestorOf(focus)))
        return nullptr;
    // `clearFocus` leaves the focus unset instead of moving it to the next widget in Tab order.
    focus->clearFocus();
    return focus;
}
