#pragma once

#include <QString>

#include <optional>
#include <variant>

// The outcome of a firmware update.
struct UsbUpdateFirmwareSuccess {
    bool operator==(const UsbUpdateFirmwareSuccess&) const = default;
    // "UsbUpdateFirmwareResult.success()"
    QString toString() const;
};

struct UsbUpdateFirmwareFailure {
    std::optional<QString> errorMsg; // the firmware update leaves it absent
    std::optional<QString> errorDetails;
    bool operator==(const UsbUpdateFirmwareFailure&) const = default;
    // "UsbUpdateFirmwareResult.failure(errorMsg: null, errorDetails: Failed to run dfu. (1) (x))"
    QString toString() const;
};

using UsbUpdateFirmwareResult = std::variant<UsbUpdateFirmwareSuccess, UsbUpdateFirmwareFailure>;

QString toString(const UsbUpdateFirmwareResult& result);
size_t qHash(const UsbUpdateFirmwareSuccess& result, size_t seed = 0);
size_t qHash(const UsbUpdateFirmwareFailure& result, size_t seed = 0);
size_t qHash(const UsbUpdateFirmwareResult& result, size_t seed = 0);
