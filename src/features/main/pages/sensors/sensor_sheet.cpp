#include "features/main/pages/sensors/sensor_sheet.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "features/common/ui/generic/app_icons.h"
#include "features/common/ui/generic/overlay_route.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/main/pages/screen_icons.h"
#include "features/main/pages/sensors/sensor_card_look.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

QIcon binIcon(QColor colour)
{
    return AppIcons::delete_(colour);
}

} // namespace

SensorSheet::SensorSheet(Sensor sensor, std::optional<FirmwareInfo> firmwareInfo, SensorRequests requests,
                         QWidget* parent)
    : QWidget(parent), sensor_(std::move(sensor))
{
    setObjectName(QStringLiteral("sensorSheet"));
    auto* column = new QVBoxLayout(this);
    const int padding = AppThemeExt::scaled(this, 16);
    column->setContentsMargins(padding, AppThemeExt::scaled(this, 8), padding, padding);
    column->setSpacing(AppThemeExt::scaled(this, 6));

    auto* handle = new QWidget(this);
    handle->setFixedSize(AppThemeExt::scaled(this, 40), AppThemeExt::scaled(this, 4));
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(QColor::fromRgba(AppColors::lightGrey).name()));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    if (sensor_.isAssigned())
        column->addWidget(PlainLabel::create(sensor_.athlete->name(),
                                             {.size = 16, .weight = 600, .colour = AppColors::secondaryText}, this));
    column->addWidget(PlainLabel::create(AppTexts::sensorName(sensor_.name),
                                         {.size = 16, .weight = 400, .colour = AppColors::dark}, this));
    if (sensor_.firmwareVersion)
        column->addWidget(PlainLabel::create(AppTexts::currentFirmwareVersion(*sensor_.firmwareVersion),
                                             {.size = 16, .weight = 400, .colour = AppColors::dark}, this));

    const bool assigned = sensor_.isAssigned();
    if (assigned)
        addItem(AppTexts::syncErase(), &ScreenIcons::downArrow, true, requests.sync);
    else
        addItem(AppTexts::assign(), &ScreenIcons::person, true, requests.assign);
    addItem(AppTexts::erase(), &binIcon, true, requests.erase);
    addItem(AppTexts::updateFirmware(), &ScreenIcons::upArrow, isFirmwareUpdateAvailable(sensor_, firmwareInfo),
            requests.updateFirmware);
    if (assigned)
        addItem(AppTexts::unassignAthlete(), &ScreenIcons::unassign, true, requests.unassignAthlete);
}

void SensorSheet::addItem(const QString& label, QIcon (*icon)(QColor), bool enabled, SensorRequests::Request request)
{
    const QColor colour = QColor::fromRgba(enabled ? AppColors::dark : AppColors::grey);
    auto* item = new QPushButton(icon(colour), label, this);
    item->setAccessibleName(label);
    item->setEnabled(enabled);
    item->setFlat(true);
    item->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    item->setFont(AppThemeData::font(16));
    const int side = AppThemeExt::scaled(this, 24);
    item->setIconSize(QSize(side, side));
    item->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: %1; border: none;"
                                       " border-bottom: 1px solid %2; padding: 12px 4px; }"
                                       "QPushButton:focus { background: #14000000; }")
                            .arg(colour.name(), QColor::fromRgba(AppColors::lightGrey).name()));
    connect(item, &QPushButton::clicked, this, [this, request = std::move(request)] {
        const Sensor sensor = sensor_; // closing deletes this sheet later
        OverlayRoute::closeFrom(this);
        if (request)
            request(sensor);
    });
    layout()->addWidget(item);
    items_ << item;
}
