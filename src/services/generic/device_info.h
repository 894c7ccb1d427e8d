#pragma once

#include <QString>

// Describes this computer for the cloud service.
struct DeviceInfo {
    QString installationId;
    QString recognizableName;
    QString osVersion;
    QString manufacturer;
    QString model;

    bool operator==(const DeviceInfo&) const = default;
    QString toString() const;
};

size_t qHash(const DeviceInfo& info, size_t seed = 0);
