#pragma once

#include "features/main/models/firmware_info.h"
#include "features/main/models/sensor.h"
#include "features/main/pages/sensors/sensor_requests.h"

#include "features/common/ui/semi_custom/plain_sheet.h"

#include <optional>

class QPushButton;

// The bottom sheet with every action for one sensor: the athlete (when assigned), the sensor's
// name and firmware version, then Sync then erase / Assign, Erase sensor data, Update firmware
// (enabled only when the kept package is newer) and Unassign athlete from sensor. A tap on an
// enabled item closes the sheet first, then makes its request.
class SensorSheet final : public PlainSheet
{
    Q_OBJECT
public:
    SensorSheet(Sensor sensor, std::optional<FirmwareInfo> firmwareInfo, SensorRequests requests,
                QWidget* parent = nullptr);

    // The items in their order, hidden ones left out.
    QList<QPushButton*> items() const { return items_; }

private:
    void addItem(const QString& label, QIcon (*icon)(QColor), bool enabled, SensorRequests::Request request);

    Sensor sensor_;
    QList<QPushButton*> items_;
};
