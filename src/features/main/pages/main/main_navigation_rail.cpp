/*
 * Builds the main page's vertical navigation rail: one tab per destination in a fixed order, a
 * stretch, then a help button at the bottom. Tapping a tab only emits destinationSelected with its
 * position. The owner must call setSelected, which repaints every tab's icon, text colour and
 * selected flag. destinations() builds the list anew on each call, so construction and painting
 * see the same order.
 */
#include "features/main/pages/main/main_navigation_rail.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "features/common/ui/generic/navigation_rail_tab.h"
#include "features/main/pages/main/main_state.h"
#include "features/main/pages/screen_icons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// icon makes the icon in a given colour, so a tab can be recoloured when its selection changes.
// iconSize is in unscaled pixels.
struct Destination {
    QString label;
    QIcon (*icon)(QColor);
    int iconSize;
};

QList<Destination> destinations()
{
    // The position in this list is the index that is emitted and painted as selected.
    return {{AppTexts::sensors(), &ScreenIcons::sensors, 20},
            {AppTexts::uploads(), &ScreenIcons::uploads, 20},
            {AppTexts::settings(), &ScreenIcons::tune, 26}};
}

// Gives the tabs and the help button the same text-under-icon look, pointer cursor and keyboard
// focus.
template <typename Item> Item* railItem(const QString& label, QWidget* parent)
{
    auto* item = new Item(parent);
    item->setText(label);
    item->setAccessibleName(label);
    item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    item->setCursor(Qt::PointingHandCursor);
    item->setFocusPolicy(Qt::StrongFocus);
    item->setFont(AppThemeData::font(12, 500));
    item->setAutoRaise(true);
    return item;
}

// A style sheet that sets only the text colour and keeps the borderless rounded look shared by all
// items.
QString textColour(QRgb colour)
{
    return QStringLiteral("QToolButton { color: %1; border: none; border-radius: 12px; padding: 6px; }")
        .arg(QColor::fromRgba(colour).name());
}

} // namespace

MainNavigationRail::MainNavigationRail(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigationRail"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#navigationRail { background: %1; }").arg(QColor::fromRgba(AppColors::white).name()));
    auto* column = new QVBoxLayout(this);
    const int margin = AppThemeExt::scaled(this, 8);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(AppThemeExt::scaled(this, 12));
    const QList<Destination> all = destinations();
    for (int index = 0; index < all.size(); ++index) {
        // Each its own Tab stop: an exclusive group of checkable buttons would be one stop.
        auto* item = railItem<NavigationRailTab>(all[index].label, this);
        const int side = AppThemeExt::scaled(this, all[index].iconSize);
        item->setIconSize(QSize(side, side));
        // The index is captured by value, so each tab emits its own position.
        connect(item, &QToolButton::clicked, this, [this, index] { emit destinationSelected(index); });
        destinations_ << item;
        column->addWidget(item, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    help_ = railItem<QToolButton>(AppTexts::help(), this);
    help_->setIcon(ScreenIcons::help(QColor::fromRgba(AppColors::secondaryText)));
    const int helpSide = AppThemeExt::scaled(this, 24);
    help_->setIconSize(QSize(helpSide, helpSide));
    help_->setStyleSheet(textColour(AppColors::secondaryText));
    column->addWidget(help_, 0, Qt::AlignHCenter);

    connect(help_, &QToolButton::clicked, this, &MainNavigationRail::helpTapped);
    // The rail starts with the sensors tab selected.
    setSelected(MainTab::sensorsTab.index);
}

void MainNavigationRail::setSelected(int index)
{
    selected_ = index;
    paintDestinations();
}

NavigationRailTab* MainNavigationRail::destination(int index) const
{
    // QList::value returns null for an index out of range.
    return destinations_.value(index);
}

void MainNavigationRail::paintDestinations()
{
    const QList<Destination> all = destinations();
    for (int index = 0; index < all.size(); ++index) {
        // The selected tab gets the primary colour for its icon and text; all others get the
        // secondary text colour.
        const QRgb colour = index == selected_ ? AppColors::primary : AppColors::secondaryText;
        NavigationRailTab* item = destination(index);
        // Every tab is repainted, not just the changed ones. An index out of range leaves every
        // tab unselected.
        item->setSelected(index == selected_);
        item->setIcon(all[index].icon(QColor::fromRgba(colour)));
        item->setStyleSheet(textColour(colour));
    }
}
