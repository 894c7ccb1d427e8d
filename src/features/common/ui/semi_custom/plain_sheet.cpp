/*
 * Builds the bottom sheet as one column. The constructor adds the drag handle, then addLine and
 * addAction append below it in call order. Each action is a push button whose click closes the
 * sheet through OverlayRoute and then runs the action's callback.
 */
#include "features/common/ui/semi_custom/plain_sheet.h"

#include "app/app_colors.h"
#include "app/app_theme_data.h"
#include "features/common/ui/generic/overlay_route.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlainSheet::PlainSheet(Settings settings, QWidget* parent)
    : QWidget(parent), settings_(settings), column_(new QVBoxLayout(this))
{
    // Uses 16 on the sides and bottom but only 8 on top, so the handle sits near the top edge; all
    // are scaled by the theme.
    const int padding = AppThemeExt::scaled(this, 16);
    column_->setContentsMargins(padding, AppThemeExt::scaled(this, 8), padding, padding);
    if (settings_.spacing)
        column_->setSpacing(AppThemeExt::scaled(this, *settings_.spacing));

    // The handle is always the column's first item, so every line and action comes below it.
    auto* handle = new QWidget(this);
    handle->setFixedSize(AppThemeExt::scaled(this, 40), AppThemeExt::scaled(this, 4));
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(QColor::fromRgba(AppColors::lightGrey).name()));
    column_->addWidget(handle, 0, Qt::AlignHCenter);
}

// Only a QLabel names the sheet, and only while no accessible name is set, so later labels leave
// the name unchanged.
void PlainSheet::addLine(QWidget* line)
{
    // The first line of text is the sheet's title: it names the sheet.
    if (const auto* label = qobject_cast<const QLabel*>(line); label && accessibleName().isEmpty())
        setAccessibleName(label->text());
    column_->addWidget(line);
}

QPushButton* PlainSheet::addAction(Action action)
{
    // One colour feeds the icon callback and, in divided mode, the row's text, so disabled rows
    // are grey in both.
    const QColor colour = QColor::fromRgba(action.enabled ? AppColors::dark : AppColors::grey);
    auto* row = new QPushButton(action.icon(colour), action.label, this);
    row->setAccessibleName(action.label);
    row->setEnabled(action.enabled);
    row->setFlat(true);
    if (settings_.dividedActions) {
        row->setCursor(action.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        row->setFont(AppThemeData::font(16));
        const int side = AppThemeExt::scaled(this, 24);
        row->setIconSize(QSize(side, side));
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: %1; border: none;"
                                          " border-bottom: 1px solid %2; padding: 12px 4px; }")
                               .arg(colour.name(), QColor::fromRgba(AppColors::lightGrey).name()));
    } else {
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 12px 4px;"));
    }
    // run is moved into the slot, so the connection holds the callback; a disabled row never emits
    // clicked, so its action never runs.
    connect(row, &QPushButton::clicked, this, [this, run = std::move(action.run)] {
        const auto ownRun = run; // closing deletes this sheet, and with it this slot, later
        OverlayRoute::closeFrom(this);
        if (ownRun)
            ownRun();
    });
    column_->addWidget(row);
    return row;
}
