/*
 * Builds the "more" button: an ink well with scaled padding around a scaled three-dots icon, with
 * its accessible name set from the app's texts.
 */
#include "features/common/ui/custom/more_button.h"

#include "app/app_colors.h"
#include "app/app_theme_data.h"
#include "app/own_texts.h"
#include "features/common/ui/generic/app_icons.h"

#include <QLabel>
#include <QLayout>

MoreButton::MoreButton(std::function<void()> action, QWidget* parent)
    : MaterialInkWell(nullptr, std::move(action), 32, {}, parent)
{
    setObjectName(QStringLiteral("moreButton"));
    setAccessibleName(OwnTexts::more());
    // Padding and icon size are scaled from the parent, so they follow its theme scale.
    const int padding = AppThemeExt::scaled(parent, 18);
    layout()->setContentsMargins(padding, padding, padding, padding);
    auto* icon = new QLabel(this);
    const int size = AppThemeExt::scaled(parent, 24);
    icon->setPixmap(AppIcons::more(QColor::fromRgba(AppColors::dark)).pixmap(size, size));
    // Clicks pass through the icon to the ink well underneath, which calls the action.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout()->addWidget(icon);
}
