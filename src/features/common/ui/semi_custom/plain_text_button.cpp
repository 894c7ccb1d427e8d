#include "features/common/ui/semi_custom/plain_text_button.h"

#include "app/app_theme_data.h"

#include <QHBoxLayout>

#include <stdexcept>

PlainTextButton::PlainTextButton(std::function<void()> action, const QString& label, QWidget* child,
                                 std::optional<QMargins> padding, QWidget* parent)
    : QPushButton(parent), action_(std::move(action))
{
    if (label.isNull() && !child)
        throw std::logic_error("A text button needs a label or a child");
    setProperty("kit", "text");
    if (!label.isNull()) {
        setText(label);
        delete child;
    } else {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(child, 0, Qt::AlignCenter);
    }
    setMinimumSize(0, 0);
    if (padding) {
        const auto s = [&](int v) { return AppThemeExt::scaled(parent, v); };
        setStyleSheet(QStringLiteral("padding: %1px %2px %3px %4px;")
                          .arg(s(padding->top()))
                          .arg(s(padding->right()))
                          .arg(s(padding->bottom()))
                          .arg(s(padding->left())));
    }
    setEnabled(static_cast<bool>(action_));
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        if (auto action = action_)
            action();
    });
}
