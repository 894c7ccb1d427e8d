/*
 * Lets gtest print each sensor-link result type in failure messages by writing its toString()
 * text, converted to a standard string. gtest finds these overloads by argument-dependent lookup,
 * so each must stay in the same namespace as its type, here the global one.
 */
#pragma once

#include "services/custom/scan_result.h"
#include "services/custom/sync_result.h"
#include "services/custom/usb_scan_result.h"
#include "services/custom/usb_sync_result.h"
#include "services/custom/usb_update_firmware_result.h"

#include <ostream>

// gtest printers for the sensor link's result records, through their text forms.
inline void PrintTo(const ScanResult& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
// Without an overload, gtest falls back to printing the object's raw bytes.
inline void PrintTo(const UsbScanResult& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const SyncProgress& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const SyncSuccess& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const SyncFailure& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const UsbSyncProgress& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const UsbSyncSuccess& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const UsbSyncFailure& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const UsbUpdateFirmwareSuccess& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const UsbUpdateFirmwareFailure& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
