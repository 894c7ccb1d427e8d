#include "features/common/ui/generic/kit_accessibility.h"

#include "features/common/ui/generic/accessible_control.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace
{

// The accessible side of one AccessibleControl. Qt owns it and drops it with its widget.
class AccessibleControlInterface final : public QAccessibleWidget
{
public:
    AccessibleControlInterface(QWidget* widget, AccessibleControl& control)
        : QAccessibleWidget(widget, control.accessibleRole()), control_(control)
    {
    }

    QAccessible::Role role() const override { return control_.accessibleRole(); }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? control_.accessibleValue() : QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        control_.addAccessibleState(state);
        return state;
    }

    // A leaf, like the toolkit's own buttons: its icon and label are part of it.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (state().disabled)
            return names;
        names.prepend(role() == QAccessible::ComboBox ? showMenuAction()
                      : state().checkable             ? toggleAction()
                                                      : pressAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction() || name == toggleAction() || name == showMenuAction())
            control_.pressFromAccessibility();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    AccessibleControl& control_;
};

// Asked for every class of an object, the most derived first: answers for that one only.
QAccessibleInterface* controlInterface(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* control = dynamic_cast<AccessibleControl*>(widget);
    return control ? new AccessibleControlInterface(widget, *control) : nullptr;
}

} // namespace

void KitAccessibility::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&controlInterface);
        return true;
    }();
    Q_UNUSED(installed)
}

void KitAccessibility::stateChanged(QWidget* control, QAccessible::State changed)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

void KitAccessibility::valueChanged(QWidget* control, const QString& value)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(control, value);
    QAccessible::updateAccessibility(&event);
}

void KitAccessibility::announce(QWidget* widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}
