/*
 * Lays out a bar with a styled background and one plain-text title label, with both colours
 * written into a style sheet scoped by object names. The height is pinned to preferredHeight
 * without scaling, and the size hint keeps the layout's width but reports that same height.
 */
#include "features/common/ui/semi_custom/plain_app_bar.h"

#include "app/app_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>

PlainAppBar::PlainAppBar(const QString& title, QColor background, QColor foreground, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appBar"));
    setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha, so translucent colours survive in the sheet.
    setStyleSheet(QStringLiteral("#appBar { background: %1; } #appBarTitle { color: %2; }")
                      .arg(background.name(QColor::HexArgb), foreground.name(QColor::HexArgb)));
    setFixedHeight(preferredHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    auto* text = new QLabel(title, this);
    text->setObjectName(QStringLiteral("appBarTitle"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(AppThemeData::font(20, 500));
    row->addWidget(text);
}

QSize PlainAppBar::sizeHint() const
{
    return {QWidget::sizeHint().width(), preferredHeight};
}
