/*
 * Gives gtest a PrintTo overload for each USB record type. When an assertion fails, gtest then
 * shows each value as its toString text, converted to a standard string, instead of raw bytes.
 */
#pragma once

#include "services/custom/usb_access/usb_configuration.h"
#include "services/custom/usb_access/usb_device_description.h"

#include <ostream>

// gtest printers for the USB records, through their text forms.
inline void PrintTo(const UsbEndpoint& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const UsbInterface& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const UsbConfiguration& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const UsbDevice& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
inline void PrintTo(const UsbDeviceDescription& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
