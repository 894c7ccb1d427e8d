/*
 * Builds the outlined kit button: a centred child, or else the label, inside a push button whose
 * style sheet gives text and outline one colour while enabled, plus optional padding. The action
 * is fixed at construction and decides the enabled state and the cursor.
 */
#include "features/common/ui/generic/generic_plain_outlined_button.h"

#include <QHBoxLayout>

#include <stdexcept>

GenericPlainOutlinedButton::GenericPlainOutlinedButton(Settings settings, QColor colour, QWidget* parent)
    : WrappingPushButton(parent), action_(std::move(settings.action))
{
    // Only a null label fails here; an empty but non-null label passes. The throw comes before any
    // child is taken in.
    if (!settings.child && settings.label.isNull())
        throw std::logic_error("An outlined button needs a child or a label");
    setProperty("kit", "outlined");
    if (settings.child) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        settings.child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(settings.child, 0, Qt::AlignCenter);
    } else {
        setText(settings.label);
    }
    // Scoped to :enabled, so a disabled button is not coloured by this rule.
    QString style = QStringLiteral("QPushButton:enabled { color: %1; border-color: %1; }").arg(colour.name());
    if (settings.padding)
        style += QStringLiteral(" QPushButton { padding: %1px %2px %3px %4px; }")
                     .arg(settings.padding->top())
                     .arg(settings.padding->right())
                     .arg(settings.padding->bottom())
                     .arg(settings.padding->left());
    setStyleSheet(style);
    setEnabled(static_cast<bool>(action_));
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        // A copy is called, so the action stays alive for its whole run even if this button is
        // torn down meanwhile.
        if (auto action = action_)
            action();
    });
}
