/*
 * Builds a dialog body on the pages' background colour. An optional title is put above the message
 * and becomes the accessible name. The width follows the window up to a scaled cap.
 */
#include "features/main/pages/notice_dialog.h"

#include "app/app_colors.h"
#include "app/app_theme_data.h"
#include "features/common/ui/semi_custom/plain_layout.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>

NoticeDialog::NoticeDialog(const std::optional<QString>& title, const QString& message, QWidget* parent)
    : GenericDialogBody(message, parent)
{
    // Without auto-fill the palette's Window colour would not be painted behind the dialog.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor::fromRgba(AppColors::pageBackground));
    setPalette(background);
    if (title) {
        // The title names the dialog; the message describes it.
        setAccessibleName(*title);
        setAccessibleDescription(message);
        auto* heading = PlainLabel::create(*title, {.size = 18, .weight = 600, .alignment = Qt::AlignCenter}, this);
        heading->setObjectName(QStringLiteral("dialogTitle"));
        // Index 0 places the heading ahead of everything the base body's layout already holds.
        static_cast<QBoxLayout*>(layout())->insertWidget(0, heading);
    }
}

// Where it is shown in less room, the dialog frame narrows it.
QSize NoticeDialog::sizeHint() const
{
    // For example, a 500-wide window gives 400, capped to a scaled 300; a 350-wide window gives
    // 280. heightForWidth then fits the height to that width.
    const int width = std::min(static_cast<int>(window()->width() * 0.8), AppThemeExt::scaled(this, 300));
    return {width, heightForWidth(width)};
}
