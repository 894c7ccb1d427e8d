/*
 * Formats a device record for logs and hashes it over the same five fields that the defaulted
 * operator== compares, so equal records always hash equal.
 */
#include "services/generic/device_info.h"

#include <QHashFunctions>

QString DeviceInfo::toString() const
{
    return QStringLiteral("DeviceInfo(installationId: ") + installationId + QStringLiteral(", recognizableName: ") +
           recognizableName + QStringLiteral(", osVersion: ") + osVersion + QStringLiteral(", manufacturer: ") +
           manufacturer + QStringLiteral(", model: ") + model + QLatin1Char(')');
}

size_t qHash(const DeviceInfo& info, size_t seed)
{
    return qHashMulti(seed, info.installationId, info.recognizableName, info.osVersion, info.manufacturer, info.model);
}
