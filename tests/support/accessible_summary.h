#pragma once

#include <QAccessible>
#include <QMetaEnum>
#include <QStringList>
#include <QWidget>

// How a screen reader meets an accessible object, in one line:
// "<role>|<name>|<value>|<states>", the states among checkable checked selected disabled
// invisible, in that order. Screen tests compare these; the end-to-end driver answers in it.
inline QString accessibleSummary(QAccessibleInterface* node)
{
    if (!node)
        return QStringLiteral("none");
    const QAccessible::State state = node->state();
    QStringList states;
    const std::pair<bool, const char*> flags[] = {{state.checkable, "checkable"},
                                                  {state.checked, "checked"},
                                                  {state.selected, "selected"},
                                                  {state.disabled, "disabled"},
                                                  {state.invisible, "invisible"}};
    for (const auto& [set, name] : flags) {
        if (set)
            states << QString::fromLatin1(name);
    }
    return QStringList{QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(node->role())),
                       node->text(QAccessible::Name), node->text(QAccessible::Value), states.join(QLatin1Char(' '))}
        .join(QLatin1Char('|'));
}

inline QString accessibleSummary(QWidget* widget)
{
    return accessibleSummary(QAccessible::queryAccessibleInterface(widget));
}

// The summaries of the children of `node`, in order; a child whose parent or index does not lead
// back to `node` is marked "misplaced ".
inline QStringList childSummaries(QAccessibleInterface* node)
{
    QStringList children;
    for (int i = 0; node && i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        const bool placed = child && child->parent() == node && node->indexOfChild(child) == i;
        children << (placed ? QString() : QStringLiteral("misplaced ")) + accessibleSummary(child);
    }
    return children;
}

// Whether a screen reader walking down from the window meets `node`: each object from it up to
// its window is listed among its parent's children.
inline bool isListedUnderItsWindow(QAccessibleInterface* node)
{
    for (; node &&
           !(node->object() && node->object()->isWidgetType() && static_cast<QWidget*>(node->object())->isWindow());
         node = node->parent()) {
        QAccessibleInterface* parent = node->parent();
        if (!parent || parent->indexOfChild(node) < 0)
            return false;
    }
    return node != nullptr;
}

inline bool isListedUnderItsWindow(QWidget* widget)
{
    return isListedUnderItsWindow(QAccessible::queryAccessibleInterface(widget));
}
