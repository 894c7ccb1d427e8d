#include "features/common/ui/generic/generic_plain_elevated_button.h"

#include <QHBoxLayout>

GenericPlainElevatedButton::GenericPlainElevatedButton(std::function<void()> action, const QString& label,
                                                       QWidget* child, double minWidth, double minHeight,
                                                       std::optional<QMargins> padding, QWidget* parent)
    : QPushButton(parent)
{
    setProperty("kit", "elevated");
    if (!label.isNull()) {
        setText(label);
        delete child;
    } else if (child) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(child, 0, Qt::AlignCenter);
    }
    if (minWidth == unbounded)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setMinimumWidth(static_cast<int>(minWidth));
    setMinimumHeight(static_cast<int>(minHeight));
    if (padding)
        setStyleSheet(QStringLiteral("padding: %1px %2px %3px %4px;")
                          .arg(padding->top())
                          .arg(padding->right())
                          .arg(padding->bottom())
                          .arg(padding->left()));
    connect(this, &QPushButton::clicked, this, [this] {
        if (auto action = action_)
            action();
    });
    setAction(std::move(action));
}

void GenericPlainElevatedButton::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    setEnabled(static_cast<bool>(action_));
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
