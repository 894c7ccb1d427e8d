#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// A failed libusb call of the USB access layer; what() is the text, e.g.
// "bulkTransferIn error: LIBUSB_ERROR_TIMEOUT".
class UsbAccessError final : public std::runtime_error
{
public:
    explicit UsbAccessError(const QString& text, std::optional<int> transferredBeforeTimeout = std::nullopt)
        : std::runtime_error(text.toStdString()), transferredBeforeTimeout_(transferredBeforeTimeout)
    {
    }

    // Set when a transfer timed out: the bytes it had moved by then.
    std::optional<int> transferredBeforeTimeout() const { return transferredBeforeTimeout_; }

private:
    std::optional<int> transferredBeforeTimeout_;
};
