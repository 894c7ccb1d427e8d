/*
 * Runs each sensor command as a self-contained body on a pool thread. Each body names a logger
 * after the device, then registers and initialises the thread's USB access layer, then calls one
 * session at the device's location. It turns the outcome into a plain return value. This order
 * puts the session on a thread whose access layer is already registered. Every body catches all
 * exceptions and logs them as warnings, then returns a failure value, false or nullopt, so nothing
 * escapes to the pool.
 */
#include "services/custom/usb_command_workers.h"

#include "services/custom/usb_access/brant_usb.h"
#include "services/custom/usb_command_session.h"
#include "services/custom/usb_device_location.h"
#include "services/generic/crash/crash_rules.h"

#include <QStringList>

#include <stdexcept>

namespace UsbCommandWorkers
{

namespace
{

// Pairs the one-line description of a caught exception with a fuller text. Only sync and
// updateFirmware use the details; erase and firmwareVersion discard them.
struct CaughtError {
    QString text;
    QString details; // the text, a blank line and the stack
};

// Logs the exception being handled as a WARNING on the worker's logger.
CaughtError caught(const Logger& log)
{
    // Valid only inside a catch handler, where std::current_exception names the exception being
    // handled.
    const QString text = CrashRules::describe(std::current_exception());
    log.warning(text);
    return {text, text + QStringLiteral("\n\n") + CrashRules::currentStackTrace()};
}

// Reduces a scanned description to the ids, bus and address a command session needs to find the
// device.
UsbDeviceLocation locationOf(const UsbDeviceDescription& description)
{
    return UsbDeviceLocation::of(description.device);
}

} // namespace

Logger initLoggerInWorker(const UsbDeviceDescription& description, const QString& prefix)
{
    LogHub::markCurrentThreadAsWorker();
    // A device without a product string gives an empty name, so the logger is just the prefix and
    // a dash, e.g. "UsbServiceErase-".
    QString name = description.product.value_or(QString());
    name.remove(QStringLiteral("Tavrick_"));
    return Logger(prefix + QLatin1Char('-') + name);
}

void initUsbInWorker(const Logger& log, const RegisterUsb& registerUsb)
{
    // Registration comes first so init works on this thread's layer. Init's result is only logged,
    // and a false does not stop the body.
    registerUsb();
    log.fine(QStringLiteral("Successful init: ") +
             (BrantUsb::init() ? QStringLiteral("true") : QStringLiteral("false")));
}

UsbSyncResult sync(const UsbDeviceDescription& description, const QString& filePath, const RegisterUsb& registerUsb,
                   StopFlag stop)
{
    const Logger log = initLoggerInWorker(description, QStringLiteral("UsbServiceSync"));
    try {
        initUsbInWorker(log, registerUsb);
        UsbDownloadOptions options;
        options.timeouts.stop = stop;
        const qint64 length = UsbCommandSession::download(locationOf(description), filePath, options, log);
        // Any length above zero means data, e.g. 4096 gives {true}. A length of 0 still counts as
        // success, giving {false}.
        return UsbSyncSuccess{length > 0};
    } catch (...) {
        return UsbSyncFailure{QStringLiteral("Sync failure"), caught(log).details};
    }
}

void eraseAfterSync(const UsbDeviceDescription& description, const RegisterUsb& registerUsb, StopFlag stop)
{
    const Logger log = initLoggerInWorker(description, QStringLiteral("UsbServiceSync"));
    try {
        initUsbInWorker(log, registerUsb);
        UsbCommandSession::erase(locationOf(description), log, {.stop = stop});
        // The success line goes to a separate logger named UsbService, not to the worker's device
        // logger.
        Logger(QStringLiteral("UsbService")).fine(QStringLiteral("Successfully erased data"));
    } catch (...) {
        // No stack is captured and nothing is returned; the warning states the recording is kept.
        const QString text = CrashRules::describe(std::current_exception());
        log.warning(QStringLiteral("Erase after sync failed; the verified recording is kept: ") + text);
    }
}

bool erase(const UsbDeviceDescription& description, const RegisterUsb& registerUsb, StopFlag stop)
{
    const Logger log = initLoggerInWorker(description, QStringLiteral("UsbServiceErase"));
    try {
        initUsbInWorker(log, registerUsb);
        UsbCommandSession::erase(locationOf(description), log, {.stop = stop});
        return true;
    } catch (...) {
        caught(log);
        return false;
    }
}

std::optional<QString> firmwareVersion(const UsbDeviceDescription& description, const RegisterUsb& registerUsb,
                                       StopFlag stop)
{
    const Logger log = initLoggerInWorker(description, QStringLiteral("UsbServiceFirmwareVersion"));
    try {
        initUsbInWorker(log, registerUsb);
        // The answer is formatted inside the try, so a too-short answer's out_of_range also
        // becomes nullopt.
        return firmwareVersionText(
            UsbCommandSession::readFirmwareVersion(locationOf(description), log, {.stop = stop}));
    } catch (...) {
        caught(log);
        return std::nullopt;
    }
}

UsbUpdateFirmwareResult updateFirmware(const UsbDeviceDescription& description, const QString& toolPath,
                                       const QString& packagePath, const FirmwareToolLimits& limits,
                                       const RegisterUsb& registerUsb, StopFlag stop)
{
    const Logger log = initLoggerInWorker(description, QStringLiteral("UsbServiceUpdateFirmware"));
    try {
        initUsbInWorker(log, registerUsb);
        // If the mode switch throws, the external tool is never started.
        UsbCommandSession::enterFirmwareUpdateMode(locationOf(description), log, stop);
        return FirmwareUpdateTool(toolPath, limits, log, stop).update(packagePath);
    } catch (...) {
        // Only exceptions land here; the tool's own failure results pass through unchanged.
        return UsbUpdateFirmwareFailure{std::nullopt, caught(log).details};
    }
}

QString firmwareVersionText(const QByteArray& answer)
{
    // Only the first three bytes are read and any further bytes are ignored, e.g. {0x01, 0x0a,
    // 0xff, 0x42} gives "1.a.ff".
    if (answer.size() < 3)
        throw std::out_of_range("Firmware version answer too short: " + std::to_string(answer.size()) + " bytes");
    QStringList parts;
    for (int i = 0; i < 3; ++i)
        parts << QString::number(static_cast<quint8>(answer[i]), 16);
    return parts.join(QLatin1Char('.'));
}

} // namespace UsbCommandWorkers
