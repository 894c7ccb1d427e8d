/*
 * Builds the filled kit button: the label, or else a centred child, fills it, and the minimum
 * sizes and optional padding come from the settings. setAction keeps the action, the enabled state
 * and the cursor in step. The clicked signal is connected once and always calls whatever action is
 * current.
 */
#include "features/common/ui/generic/generic_plain_elevated_button.h"

#include <QHBoxLayout>

GenericPlainElevatedButton::GenericPlainElevatedButton(Settings settings, QWidget* parent) : WrappingPushButton(parent)
{
    setProperty("kit", "elevated");
    if (!settings.label.isNull()) {
        setText(settings.label);
        // The label wins, so the unused child is deleted here instead of being left without a
        // parent.
        delete settings.child;
    } else if (settings.child) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        settings.child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(settings.child, 0, Qt::AlignCenter);
    }
    // Compared with the sentinel -1; any other value, 0 included, becomes a fixed minimum width.
    if (settings.minWidth == unbounded)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        setMinimumWidth(static_cast<int>(settings.minWidth));
    setMinimumHeight(static_cast<int>(settings.minHeight));
    if (settings.padding)
        setStyleSheet(QStringLiteral("padding: %1px %2px %3px %4px;")
                          .arg(settings.padding->top())
                          .arg(settings.padding->right())
                          .arg(settings.padding->bottom())
                          .arg(settings.padding->left()));
    connect(this, &QPushButton::clicked, this, [this] {
        // A copy is called, so an action that calls setAction while it runs keeps its own function
        // alive to the end.
        if (auto action = action_)
            action();
    });
    setAction(std::move(settings.action));
}

void GenericPlainElevatedButton::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    setEnabled(static_cast<bool>(action_));
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
