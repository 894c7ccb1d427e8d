/*
 * Implements each start-up service by logging a call string through record() and answering from
 * the public fields, so a test sets the answers and then reads the order of calls. record() runs
 * first in every method, so a failing call throws before any field is read or changed.
 * syncAssignments skips record() to return its failure text.
 */
#include "support/recording_start_up_services.h"

#include <stdexcept>

void RecordingStartUpServices::record(const QString& call)
{
    calls << call;
    // Matching is by prefix: failingCall "saveAppInfo" also fails "saveAppInfo(2300)", and with no
    // failureText the message is "saveAppInfo failed".
    if (!failingCall.isEmpty() && call.startsWith(failingCall))
        throw std::runtime_error(
            (failureText.isEmpty() ? failingCall + QStringLiteral(" failed") : failureText).toStdString());
}

QCoro::Task<> RecordingStartUpServices::initLocale()
{
    record(QStringLiteral("initLocale"));
    co_return;
}

void RecordingStartUpServices::startReachabilityMonitoring()
{
    record(QStringLiteral("startReachabilityMonitoring"));
}

QCoro::Task<> RecordingStartUpServices::initSensorLink()
{
    record(QStringLiteral("initSensorLink"));
    co_return;
}

AppInfo RecordingStartUpServices::appInfo()
{
    record(QStringLiteral("appInfo"));
    return info;
}

QCoro::Task<> RecordingStartUpServices::saveAppInfo(int versionCode)
{
    record(QStringLiteral("saveAppInfo(%1)").arg(versionCode));
    co_return;
}

QCoro::Task<std::optional<FileStorageService::KeptFile>>
RecordingStartUpServices::keepFirmwarePackage(QString assetPath)
{
    record(QStringLiteral("keepFirmwarePackage(%1)").arg(assetPath));
    // placeholderOnly keeps nothing, so the caller gets nullopt.
    if (package == Package::placeholderOnly)
        co_return std::nullopt;
    // The path is "/app-support/" plus the last section of assetPath, e.g. "fw/pkg.bin" gives
    // "/app-support/pkg.bin"; the flag holds only for newRealPackage.
    co_return FileStorageService::KeptFile{QStringLiteral("/app-support/") + assetPath.section(QLatin1Char('/'), -1),
                                           package == Package::newRealPackage};
}

LegacyData RecordingStartUpServices::legacyData()
{
    record(QStringLiteral("legacyData"));
    return {};
}

std::optional<FirmwareInfo> RecordingStartUpServices::firmwareInfo()
{
    record(QStringLiteral("firmwareInfo"));
    return storedFirmware;
}

void RecordingStartUpServices::saveFirmwareInfo(const FirmwareInfo& info)
{
    record(QStringLiteral("saveFirmwareInfo(%1)").arg(info.toString()));
    storedFirmware = info;
}

void RecordingStartUpServices::deleteFirmwareInfo()
{
    record(QStringLiteral("deleteFirmwareInfo"));
    storedFirmware.reset();
}

void RecordingStartUpServices::saveShownCloudAssignments()
{
    record(QStringLiteral("saveShownCloudAssignments"));
}

void RecordingStartUpServices::migrateBelow213()
{
    record(QStringLiteral("migrateBelow213"));
}

std::optional<User> RecordingStartUpServices::user()
{
    record(QStringLiteral("user"));
    return signedInUser;
}

QList<Assignment> RecordingStartUpServices::assignments()
{
    record(QStringLiteral("assignments"));
    return storedAssignments;
}

void RecordingStartUpServices::replaceAssignments(const QList<Assignment>& assignments)
{
    // Logs only the count and leaves storedAssignments as it was, so assignments() still returns
    // the old list.
    record(QStringLiteral("replaceAssignments(%1)").arg(assignments.size()));
}

QCoro::Task<std::optional<QString>> RecordingStartUpServices::syncAssignments()
{
    // The sync returns a store that could not keep the merge rather than throwing it.
    calls << QStringLiteral("syncAssignments");
    // An exact match, unlike record's prefix match; the text is returned and never thrown.
    if (failingCall == QLatin1String("syncAssignments"))
        co_return failureText.isEmpty() ? failingCall + QStringLiteral(" failed") : failureText;
    co_return std::nullopt;
}

bool RecordingStartUpServices::hasUserCredentials()
{
    record(QStringLiteral("hasUserCredentials"));
    return credentials;
}

bool RecordingStartUpServices::shownOnboarding()
{
    record(QStringLiteral("shownOnboarding"));
    return onboardingShown;
}

bool RecordingStartUpServices::migrated()
{
    record(QStringLiteral("migrated"));
    return migratedMarker;
}

void RecordingStartUpServices::saveShownOnboarding()
{
    record(QStringLiteral("saveShownOnboarding"));
}
