/*
 * Builds the device record: the machine part comes from the host name, the OS name and the DMI
 * files, and the installation id from FireService.
 */
#include "services/generic/device_service.h"

#include "services/custom/firebase/fire_service.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

namespace
{

QString readDmi(const QString& dmiDir, const QString& name)
{
    QFile file(QDir(dmiDir).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 256 bytes, and simplified() trims surrounding whitespace such as a trailing
    // newline. A missing or unreadable file yields empty, which orFallback turns into a fallback.
    return QString::fromUtf8(file.read(256)).simplified();
}

QString orFallback(const QString& value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

DeviceService::DeviceService(FireService& fire, QString dmiDir) : fire_(fire), dmiDir_(std::move(dmiDir)) {}

QCoro::Task<DeviceInfo> DeviceService::readInfo()
{
    // Awaited first: if the id cannot be had, the task fails before the machine is read.
    const QString installationId = co_await fire_.installationId();
    DeviceInfo info = describeMachine(QSysInfo::machineHostName(), QSysInfo::prettyProductName(), dmiDir_);
    info.installationId = installationId;
    co_return info;
}

DeviceInfo DeviceService::describeMachine(const QString& computerName, const QString& osRelease, const QString& dmiDir)
{
    const QString unknown = QStringLiteral("Unknown");
    // Example: a blank host name simplifies to empty and gives "Linux Computer". installationId
    // stays empty for readInfo to fill.
    return DeviceInfo{
        {},
        QStringLiteral("Linux ") + orFallback(computerName.simplified(), QStringLiteral("Computer")),
        orFallback(osRelease.simplified(), unknown),
        orFallback(readDmi(dmiDir, QStringLiteral("sys_vendor")), unknown),
        orFallback(readDmi(dmiDir, QStringLiteral("product_name")), unknown),
    };
}
