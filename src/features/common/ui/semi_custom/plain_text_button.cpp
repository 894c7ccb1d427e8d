/*
 * Builds a push button from either a text label or a centred child widget, with optional
 * theme-scaled padding. Clicks are routed to the stored action.
 */
#include "features/common/ui/semi_custom/plain_text_button.h"

#include "app/app_theme_data.h"

#include <QHBoxLayout>

#include <stdexcept>

PlainTextButton::PlainTextButton(Settings settings, QWidget* parent)
    : WrappingPushButton(parent), action_(std::move(settings.action))
{
    // A null label counts as missing, but an empty non-null one counts as a label.
    if (settings.label.isNull() && !settings.child)
        throw std::logic_error("A text button needs a label or a child");
    setProperty("kit", "text");
    if (!settings.label.isNull()) {
        setText(settings.label);
        // The button takes the child it was handed, so a child left unused beside a label is
        // deleted here.
        delete settings.child;
    } else {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Clicks on the child pass through to the button underneath.
        settings.child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(settings.child, 0, Qt::AlignCenter);
    }
    setMinimumSize(0, 0);
    if (settings.padding) {
        // Padding is scaled by the parent's theme and written in CSS order: top, right, bottom,
        // left.
        const auto s = [&](int v) { return AppThemeExt::scaled(parent, v); };
        setStyleSheet(QStringLiteral("padding: %1px %2px %3px %4px;")
                          .arg(s(settings.padding->top()))
                          .arg(s(settings.padding->right()))
                          .arg(s(settings.padding->bottom()))
                          .arg(s(settings.padding->left())));
    }
    setEnabled(static_cast<bool>(action_));
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        // Calls a copy, so the callable stays alive even if running it replaces action_.
        if (auto action = action_)
            action();
    });
}
