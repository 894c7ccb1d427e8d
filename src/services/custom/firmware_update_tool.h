#pragma once

#include "services/custom/usb_update_firmware_result.h"
#include "services/generic/logger.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>

// How long each run of the external firmware tool may take before it is killed.
struct FirmwareToolLimits {
    std::chrono::milliseconds chmod = std::chrono::minutes(1);
    std::chrono::milliseconds install = std::chrono::minutes(5);
    std::chrono::milliseconds transfer = std::chrono::minutes(10);
};

// Runs the external firmware tool for a sensor already in its firmware-update mode: makes the
// tool's copy executable, installs the tool's nrf5sdk-tools package and transfers the firmware
// package over the sensor's USB serial interface. The three runs go strictly one after another,
// each a QProcess with an argument list (never a shell) and a time limit. Blocks the calling
// thread; made and used on one background worker.
class FirmwareUpdateTool final
{
public:
    // Once `stop` is set (the app is quitting) a running program is killed and no other starts.
    FirmwareUpdateTool(QString toolPath, FirmwareToolLimits limits, Logger logger,
                       const std::atomic<bool>* stop = nullptr);

    // The longest a run waits before the stop flag is looked at again.
    static constexpr std::chrono::milliseconds stopCheck{250};

    // Success when all three runs end with status 0, else the failure of the first that did not.
    // Throws std::runtime_error when a program cannot be started.
    UsbUpdateFirmwareResult update(const QString& packagePath) const;

    // Every transfer addresses the sensor in its firmware-update mode by this serial number.
    static inline const QString serialNumber = QStringLiteral("000000000001");
    static inline const QString baudRate = QStringLiteral("115200");

    // Standard-error text split into lines and joined again with line feeds.
    static QString errorOutput(const QByteArray& standardError);

private:
    // Nothing when the run ended with status 0, else the failure details.
    std::optional<QString> run(const QString& failureText, const QString& program, const QStringList& arguments,
                               std::chrono::milliseconds limit) const;

    QString toolPath_;
    FirmwareToolLimits limits_;
    Logger log_;
    const std::atomic<bool>* stop_;
};
