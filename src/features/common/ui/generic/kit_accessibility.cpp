#include "features/common/ui/generic/kit_accessibility.h"

#include "features/common/ui/generic/accessible_control.h"
#include "features/common/ui/generic/modal_barrier.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <algorithm>

namespace
{

// The accessible side of a kit control, of one of our own containers or of the main window. Qt
// owns it and drops it with its widget. A control's value is also its read-only text, the way
// screen readers read the shown choice of a combo box.
class KitInterface final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    KitInterface(QWidget* widget, AccessibleControl* control, QAccessible::Role role)
        : QAccessibleWidget(widget, control ? control->accessibleRole() : role), control_(control)
    {
    }

    QAccessible::Role role() const override
    {
        return control_ ? control_->accessibleRole() : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? value() : QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (control_)
            control_->addAccessibleState(state);
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return control_ && control_->accessibleValue() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
        return QAccessibleWidget::interface_cast(type);
    }

    // A leaf control has none, like the toolkit's own buttons: its icon and label are part of it.
    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface* child(int index) const override { return children().value(index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return static_cast<int>(children().indexOf(child));
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QList<QAccessibleInterface*> listed = children();
        for (auto it = listed.crbegin(); it != listed.crend(); ++it) {
            if (!(*it)->state().invisible && (*it)->rect().contains(x, y))
                return *it;
        }
        return nullptr;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // A container is not pressed: its controls are.
        if (!control_ || control_->listsChildren() || state().disabled)
            return names;
        names.prepend(role() == QAccessible::ComboBox ? showMenuAction()
                      : state().checkable             ? toggleAction()
                                                      : pressAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        if (control_ && (name == pressAction() || name == toggleAction() || name == showMenuAction()))
            control_->pressFromAccessibility();
        else
            QAccessibleWidget::doAction(name);
    }

    // The text of the value: read only, without selection or caret.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return value().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(value().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QString value() const { return control_ ? control_->accessibleValue().value_or(QString()) : QString(); }
    QList<QAccessibleInterface*> children() const
    {
        QList<QAccessibleInterface*> listed;
        if (control_ && !control_->listsChildren())
            return listed;
        const QList<const ModalBarrier*> barriers = ModalBarrier::showingIn(widget()->window());
        for (int i = 0, count = QAccessibleWidget::childCount(); i < count; ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            const auto* childWidget = child ? qobject_cast<const QWidget*>(child->object()) : nullptr;
            const bool hidden = childWidget && std::any_of(barriers.begin(), barriers.end(), [&](const auto* barrier) {
                                    return barrier->liesOver(childWidget);
                                });
            if (child && !hidden)
                listed << child;
        }
        return listed;
    }

    AccessibleControl* control_;
};

// Asked for every class of an object, the most derived first. Controls: for their own class only.
// Containers: at the level of QWidget, which Qt reaches only for widgets it has no interface of its
// own for; a bare QWidget keeps Qt's, as a widget being destroyed looks like one. The main window:
// at the level of QMainWindow.
QAccessibleInterface* kitInterface(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String(object->metaObject()->className())) {
        if (auto* control = dynamic_cast<AccessibleControl*>(widget))
            return new KitInterface(widget, control, QAccessible::NoRole);
    }
    if (className == QLatin1String("QWidget") && object->metaObject() != &QWidget::staticMetaObject)
        return new KitInterface(widget, nullptr, QAccessible::Client);
    if (className == QLatin1String("QMainWindow"))
        return new KitInterface(widget, nullptr, QAccessible::Window);
    return nullptr;
}

} // namespace

void KitAccessibility::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&kitInterface);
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

void KitAccessibility::coverChanged(QWidget* barrier)
{
    if (!QAccessible::isActive())
        return;
    for (QWidget* ground = barrier->parentWidget(); ground; ground = ground->parentWidget()) {
        QAccessibleEvent event(ground, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
        if (ground->isWindow())
            break;
    }
}
