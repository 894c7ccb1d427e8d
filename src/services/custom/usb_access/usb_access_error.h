#pragma once

#include <QString>

#include <stdexcept>

// A failed libusb call of the USB access layer; what() is the text, e.g.
// "bulkTransferIn error: LIBUSB_ERROR_TIMEOUT".
class UsbAccessError final : public std::runtime_error
{
public:
    explicit UsbAccessError(const QString& text) : std::runtime_error(text.toStdString()) {}
};
