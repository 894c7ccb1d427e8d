/*
 * Builds a row holding an auto-raised back arrow and then either a title label that takes the
 * spare width or a stretch. Clicking the button runs the given back action. An Escape shortcut on
 * the parent page clicks the same button, so both routes reach the action through one signal.
 */
#include "features/common/ui/semi_custom/plain_back_bar.h"

#include "app/app_theme_data.h"
#include "app/own_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

PlainBackBar::PlainBackBar(const QString& title, std::function<void()> back, QWidget* parent)
    : QWidget(parent), back_(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppThemeExt::scaled(this, 8), AppThemeExt::scaled(this, 8), AppThemeExt::scaled(this, 8),
                            AppThemeExt::scaled(this, 8));
    back_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back_->setAutoRaise(true);
    back_->setAccessibleName(OwnTexts::back());
    back_->setToolTip(OwnTexts::back());
    row->addWidget(back_);
    connect(back_, &QToolButton::clicked, this, [back] { back(); });
    // Escape leaves too, from anywhere on the page (an overlay over it takes its own Escape).
    auto* escape =
        new QShortcut(QKeySequence(Qt::Key_Escape), parent, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, back_, &QToolButton::click);
    // Without a title, the stretch keeps the button at the start of the row.
    if (!title.isEmpty()) {
        auto* label = new QLabel(title, this);
        label->setFont(AppThemeData::font(AppThemeExt::scaled(this, 20), 600));
        row->addWidget(label, 1);
    } else {
        row->addStretch(1);
    }
}
