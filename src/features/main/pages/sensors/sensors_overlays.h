#pragma once

#include "app/navigator_host.h"
#include "features/main/models/firmware_info.h"
#include "features/main/models/sensor.h"

#include <functional>
#include <optional>

class SensorsCubit;

// The sheet and the dialog the sensors tab shows over its page. The screen layer supplies them,
// so the state holder stays free of widgets.
struct SensorsOverlays {
    // The actions sheet of one sensor, with the kept firmware package as it was when opened.
    std::function<WidgetBuilder(const Sensor& sensor, const std::optional<FirmwareInfo>& firmwareInfo,
                                SensorsCubit& cubit)>
        sensorSheet;
    // Asks whether to turn the erase auto-run action back on; "Yes" runs `turnEraseBackOn`.
    std::function<WidgetBuilder(std::function<void()> turnEraseBackOn)> inactivityDialog;
};
