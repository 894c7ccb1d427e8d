#pragma once

#include "features/main/models/firmware_info.h"
#include "features/main/models/sensor.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// How a sensor card shows its sensor: one status colour for the stripe, the action area and the
// progress bar; the action area's icon and label and what a tap on it asks for; the status line.
struct SensorCardLook {
    enum class Icon { sync, assign, queued, spinner, done, warning, retry, error };
    enum class Tap { none, sync, assign, unqueue };

    QRgb colour;
    Icon icon;
    QString label; // empty: no label
    Tap tap;
    QString statusLine;
    // The filled share of the progress bar while a download of known length runs.
    std::optional<double> progress;

    static SensorCardLook of(const Sensor& sensor, const QDateTime& now);
};

// "--" without a last sync, else "Last sync " and how long ago.
QString lastSyncText(const Sensor& sensor, const QDateTime& now);
// The sensor's version is known and the kept firmware package is higher.
bool isFirmwareUpdateAvailable(const Sensor& sensor, const std::optional<FirmwareInfo>& kept);
