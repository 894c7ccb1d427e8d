#pragma once

#include "services/custom/firmware_update_tool.h"
#include "services/custom/usb_access/usb_device_description.h"
#include "services/custom/usb_sync_result.h"
#include "services/custom/usb_update_firmware_result.h"
#include "services/generic/logger.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// The bodies of the sensor command workers. Each runs on a thread of the USB service's pool,
// takes plain values, sets up its own logging and USB access layer, runs one command session
// and returns a plain value. Nothing is thrown out of a body: every failure becomes its result.
namespace UsbCommandWorkers
{

// Registers the calling thread's USB access layer (and loads libusb for it).
using RegisterUsb = std::function<void()>;

// "UsbServiceSync-A1B2" for prefix UsbServiceSync and product Tavrick_A1B2.
Logger initLoggerInWorker(const UsbDeviceDescription& description, const QString& prefix);
// Registers and initialises the thread's USB access layer; logs "Successful init: ".
void initUsbInWorker(const Logger& log, const RegisterUsb& registerUsb);

// Set once the app quits: sessions then end early (see UsbSessionTimeouts::stop).
using StopFlag = const std::atomic<bool>*;

// Downloads the recording into `filePath` (only when it has at least one byte and its digest
// matched). The sensor keeps it.
UsbSyncResult sync(const UsbDeviceDescription& description, const QString& filePath, const RegisterUsb& registerUsb,
                   StopFlag stop);
// The erase after a sync, once the recording is tracked: a failure is logged as a WARNING only,
// for the verified recording is safe (a duplicate upload later is better than a recording lost).
void eraseAfterSync(const UsbDeviceDescription& description, const RegisterUsb& registerUsb, StopFlag stop);
bool erase(const UsbDeviceDescription& description, const RegisterUsb& registerUsb, StopFlag stop);
std::optional<QString> firmwareVersion(const UsbDeviceDescription& description, const RegisterUsb& registerUsb,
                                       StopFlag stop);
// Puts the sensor into its firmware-update mode and runs the external tool from `toolPath`.
UsbUpdateFirmwareResult updateFirmware(const UsbDeviceDescription& description, const QString& toolPath,
                                       const QString& packagePath, const FirmwareToolLimits& limits,
                                       const RegisterUsb& registerUsb, StopFlag stop);

// Bytes 0, 1 and 2 in lower-case hex joined by ".": {0x00, 0x16, 0x01} -> "0.16.1".
// Throws std::out_of_range when the answer is shorter.
QString firmwareVersionText(const QByteArray& answer);

} // namespace UsbCommandWorkers
