#include "features/main/pages/notice_dialog.h"

#include "app/app_colors.h"
#include "app/app_theme_data.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>

NoticeDialog::NoticeDialog(const std::optional<QString>& title, const QString& message, QWidget* parent)
    : GenericDialogBody(message, parent)
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor::fromRgba(AppColors::pageBackground));
    setPalette(background);
    if (title) {
        auto* heading = new QLabel(*title, this);
        heading->setObjectName(QStringLiteral("dialogTitle"));
        heading->setTextFormat(Qt::PlainText);
        heading->setWordWrap(true);
        heading->setAlignment(Qt::AlignCenter);
        heading->setFont(AppThemeData::font(18, 600));
        static_cast<QBoxLayout*>(layout())->insertWidget(0, heading);
    }
}

void NoticeDialog::showEvent(QShowEvent* event)
{
    const int byWindow = static_cast<int>(window()->width() * 0.8);
    setFixedWidth(std::min(byWindow, AppThemeExt::scaled(this, 300)));
    GenericDialogBody::showEvent(event);
}
