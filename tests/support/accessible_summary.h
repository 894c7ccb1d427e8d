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
