/*
 * Answers the extra accessibility questions for the end-to-end driver: the text of a named
 * control, the value changes announced so far, the dialog around the focus, whether a control is
 * listed in the tree, and the visible alert with the controls it covers. answer returns nullopt
 * for any request it does not know, and the driver then handles it. startRecording chains
 * recordValues in front of the update handler that was installed before it, which it keeps in
 * nextHandler and calls after recording.
 */
#include "accessible_queries.h"

#include "support/accessible_summary.h"

#include <QAccessible>
#include <QApplication>
#include <QStringList>
#include <QWidget>

namespace
{

// Each entry is "<name>=<value>", appended for the life of the process.
QStringList announcedValues;
QAccessible::UpdateHandler nextHandler = nullptr;

void recordValues(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::ValueChanged && event->accessibleInterface())
        announcedValues << event->accessibleInterface()->text(QAccessible::Name) + QLatin1Char('=') +
                               static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
    if (nextHandler)
        nextHandler(event);
}

bool shows(const QWidget* widget)
{
    return widget->isVisible() && widget->window()->isVisible() && !widget->window()->isMinimized();
}

// The visible control named `name`, one that takes the focus when there is such.
QWidget* visibleNamed(const QString& name)
{
    QWidget* found = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        if (!shows(widget) || !node || node->text(QAccessible::Name) != name)
            continue;
        // The first match is kept unless it takes no focus and a later one does, so a label never
        // hides the field it names.
        if (!found || (found->focusPolicy() == Qt::NoFocus && widget->focusPolicy() != Qt::NoFocus))
            found = widget;
    }
    return found;
}

QString textOf(const QString& name)
{
    QWidget* control = visibleNamed(name);
    QAccessibleTextInterface* text =
        control ? QAccessible::queryAccessibleInterface(control)->textInterface() : nullptr;
    // "none" is returned when no control has that name and when the control has no text interface.
    return text ? text->text(0, text->characterCount()) : QStringLiteral("none");
}

QString dialogAroundTheFocus()
{
    QWidget* focus = QApplication::focusWidget();
    QAccessibleInterface* node = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
    if (!node)
        return QStringLiteral("none");
    // The nearest Dialog ancestor gives "Dialog|<dialog name>|<focus description>".
    for (QAccessibleInterface* above = node->parent(); above; above = above->parent()) {
        if (above->role() == QAccessible::Dialog)
            return QStringList{QStringLiteral("Dialog"), above->text(QAccessible::Name),
                               node->text(QAccessible::Description)}
                .join(QLatin1Char('|'));
    }
    return QStringLiteral("none");
}

QString listed(const QString& name)
{
    QWidget* control = visibleNamed(name);
    if (!control)
        return QStringLiteral("none");
    return isListedUnderItsWindow(control) ? QStringLiteral("yes") : QStringLiteral("no");
}

QWidget* alertOnScreen()
{
    // The first visible AlertMessage in allWidgets order is used.
    for (QWidget* widget : QApplication::allWidgets()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        if (shows(widget) && node && node->role() == QAccessible::AlertMessage)
            return widget;
    }
    return nullptr;
}

// The part of `widget` its ancestors show, in screen coordinates.
QRect shownRect(const QWidget* widget)
{
    // Each parent's global rectangle trims the result, so a control scrolled partly out of view
    // keeps only its visible part.
    QRect shown(widget->mapToGlobal(QPoint()), widget->size());
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        shown &= QRect(parent->mapToGlobal(QPoint()), parent->size());
    return shown;
}

QString underTheAlert(QWidget* alert)
{
    const QRect covered = shownRect(alert);
    QStringList names;
    for (QWidget* widget : QApplication::allWidgets()) {
        // Only tab-focusable controls in the alert's window, outside the alert and overlapping it,
        // are listed. A star marks the one with focus, as in "*Save | Cancel".
        if (!shows(widget) || widget->window() != alert->window() || alert->isAncestorOf(widget) ||
            !(widget->focusPolicy() & Qt::TabFocus) || !shownRect(widget).intersects(covered))
            continue;
        names << (widget->hasFocus() ? QStringLiteral("*") : QString()) +
                     QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }
    return names.join(QStringLiteral(" | "));
}

} // namespace

void AccessibleQueries::startRecording()
{
    nextHandler = QAccessible::installUpdateHandler(&recordValues);
}

std::optional<QString> AccessibleQueries::answer(const QString& request)
{
    // section takes everything after the first space, so "text First name" asks about "First
    // name".
    const QString argument = request.section(QLatin1Char(' '), 1);
    if (request.startsWith(QLatin1String("text ")))
        return textOf(argument);
    if (request == QLatin1String("values"))
        return announcedValues.join(QStringLiteral(" | "));
    if (request == QLatin1String("dialog"))
        return dialogAroundTheFocus();
    if (request.startsWith(QLatin1String("listed ")))
        return listed(argument);
    // The alert is looked up for every request that gets this far, including ones that end in
    // nullopt.
    QWidget* alert = alertOnScreen();
    if (request == QLatin1String("alert"))
        return alert ? childSummaries(QAccessible::queryAccessibleInterface(alert)).join(QStringLiteral(" ; "))
                     : QStringLiteral("none");
    if (request == QLatin1String("under-alert"))
        return alert ? underTheAlert(alert) : QStringLiteral("none");
    return std::nullopt;
}
