/*
 * Builds the action sheet for one sensor. The constructor first adds the text lines: the athlete
 * only when the sensor is assigned, the name always, and the firmware version only when one is
 * known. It then adds the items through addItem, which ties each request to a copy of the sensor
 * and records the button in items_. An assigned sensor gets sync and unassign items, and any other
 * sensor gets assign. Erase and update are added in every case, with update enabled only when
 * isFirmwareUpdateAvailable allows it.
 */
#include "features/main/pages/sensors/sensor_sheet.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "features/common/ui/generic/app_icons.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/main/pages/screen_icons.h"
#include "features/main/pages/sensors/sensor_card_look.h"

#include <QLabel>
#include <QPushButton>

namespace
{

// Wraps the delete icon in the QIcon(QColor) function shape that addItem takes, as the ScreenIcons
// functions have.
QIcon binIcon(QColor colour)
{
    return AppIcons::delete_(colour);
}

} // namespace

SensorSheet::SensorSheet(Sensor sensor, std::optional<FirmwareInfo> firmwareInfo, SensorRequests requests,
                         QWidget* parent)
    : PlainSheet({.spacing = 6, .dividedActions = true}, parent), sensor_(std::move(sensor))
{
    setObjectName(QStringLiteral("sensorSheet"));

    if (sensor_.isAssigned())
        addLine(PlainLabel::create(sensor_.athlete->name(),
                                   {.size = 16, .weight = 600, .colour = AppColors::secondaryText}, this));
    addLine(PlainLabel::create(AppTexts::sensorName(sensor_.name),
                               {.size = 16, .weight = 400, .colour = AppColors::dark}, this));
    if (sensor_.firmwareVersion)
        addLine(PlainLabel::create(AppTexts::currentFirmwareVersion(*sensor_.firmwareVersion),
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
    // The closure holds its own copy of sensor_ made here, so the request gets the sensor as it
    // stood when the sheet was built. An empty request makes the item do nothing.
    items_ << addAction({icon, label,
                         [request = std::move(request), sensor = sensor_] {
                             if (request)
                                 request(sensor);
                         },
                         enabled});
}
