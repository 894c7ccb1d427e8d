/*
 * Lets Return and Enter click the focused, enabled button of one window through an
 * application-wide event filter.
 */
#include "features/common/ui/generic/button_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

void ButtonKeys::attach(QWidget& window)
{
    // Only direct children are searched, so a second `attach` on the same window adds nothing.
    if (!window.findChild<ButtonKeys*>(QString(), Qt::FindDirectChildrenOnly))
        new ButtonKeys(window);
}

ButtonKeys::ButtonKeys(QWidget& window) : QObject(&window), window_(window)
{
    // The filter is app-wide, so it sees key presses sent to any widget; the checks below keep it
    // to its own window.
    qApp->installEventFilter(this);
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter carries `KeypadModifier`, which is allowed; any other modifier, or a held key
    // repeating, leaves the key alone.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat() ||
        (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || button->window() != &window_ || window_.focusWidget() != button || !button->isEnabled())
        return false;
    button->click();
    // Consuming the event keeps the button and its parents from also handling the key.
    return true;
}
