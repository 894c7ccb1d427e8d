#include "features/common/ui/generic/focus_moves.h"

#include "features/common/ui/generic/modal_barrier.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

bool FocusMoves::canTake(const QWidget* widget)
{
    return widget && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
           widget->isEnabled() && widget->isVisibleTo(widget->window()) && !ModalBarrier::isCovered(widget);
}

bool FocusMoves::takesText(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* text = qobject_cast<const QTextEdit*>(widget);
    const auto* plain = qobject_cast<const QPlainTextEdit*>(widget);
    return (text && !text->isReadOnly()) || (plain && !plain->isReadOnly());
}

QWidget* FocusMoves::firstControl(QWidget* area, const Filter& accept)
{
    if (!area)
        return nullptr;
    QWidget* widget = area;
    do {
        if ((widget == area || area->isAncestorOf(widget)) && canTake(widget) && (!accept || accept(widget)))
            return widget;
        widget = widget->nextInFocusChain();
    } while (widget && widget != area);
    return nullptr;
}

bool FocusMoves::giveBack(QWidget* preferred, QWidget* area, const Filter& accept)
{
    QWidget* control = nullptr;
    if (preferred && (preferred == area || area->isAncestorOf(preferred))) {
        for (QWidget* near = preferred; near && !control; near = near == area ? nullptr : near->parentWidget())
            control = firstControl(near, accept);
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
    focus->clearFocus();
    return focus;
}
