#pragma once

#include <QHashFunctions>
#include <QString>

// The firmware package kept in the application-support directory.
struct FirmwareInfo {
    QString version; // "0.16.1", or "unknown" when the package name held no version
    QString fileName;

    bool operator==(const FirmwareInfo&) const = default;
    QString toString() const;
};

size_t qHash(const FirmwareInfo& info, size_t seed = 0);
