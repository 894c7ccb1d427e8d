#pragma once

#include <QString>

// The two developer switches as the developer tools show them.
struct DevState {
    bool trackLogsInFile = false;
    bool eraseSensorData = true;

    bool operator==(const DevState&) const = default;
    // "DevState(trackLogsInFile: false, eraseSensorData: true)"
    QString toString() const;
};
