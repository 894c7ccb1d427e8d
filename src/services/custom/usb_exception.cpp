/*
 * Keeps the bare message beside the prefixed what() text.
 */
#include "services/custom/usb_exception.h"

UsbException::UsbException(const QString& message)
    : std::runtime_error(("UsbException: " + message).toStdString()), message_(message)
{
}
