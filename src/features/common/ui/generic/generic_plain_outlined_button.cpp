#include "features/common/ui/generic/generic_plain_outlined_button.h"

#include <QHBoxLayout>

#include <stdexcept>

GenericPlainOutlinedButton::GenericPlainOutlinedButton(std::function<void()> action, const QString& label,
                                                       QWidget* child, QColor colour,
                                                       std::optional<QMargins> padding, QWidget* parent)
    : QPushButton(parent), action_(std::move(action))
{
    if (!child && label.isNull())
        throw std::logic_error("An outlined button needs a child or a label");
    setProperty("kit", "outlined");
    if (child) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(child, 0, Qt::AlignCenter);
    } else {
        setText(label);
    }
    QString style = QStringLiteral("QPushButton:enabled { color: %1; border-color: %1; }").arg(colour.name());
    if (padding)
        style += QStringLiteral(" QPushButton { padding: %1px %2px %3px %4px; }")
                     .arg(padding->top())
                     .arg(padding->right())
                     .arg(padding->bottom())
                     .arg(padding->left());
    setStyleSheet(style);
    setEnabled(static_cast<bool>(action_));
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        if (auto action = action_)
            action();
    });
}
