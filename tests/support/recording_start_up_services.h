#pragma once

#include "features/common/pages/splash/start_up_services.h"

#include <QStringList>

// Start-up services over plain fields: records every call in order ("saveAppInfo(2300)") and
// throws std::runtime_error("<call> failed") from the call named in `failingCall` (or with
// `failureText` when that is set); syncAssignments returns that text instead of throwing it. Saving or deleting
// firmware information changes what a later read finds.
class RecordingStartUpServices final : public StartUpServices
{
public:
    QCoro::Task<> initLocale() override;
    void startReachabilityMonitoring() override;
    QCoro::Task<> initSensorLink() override;
    AppInfo appInfo() override;
    QCoro::Task<> saveAppInfo(int versionCode) override;
    QCoro::Task<std::optional<FileStorageService::KeptFile>> keepFirmwarePackage(QString assetPath) override;
    LegacyData legacyData() override;
    std::optional<FirmwareInfo> firmwareInfo() override;
    void saveFirmwareInfo(const FirmwareInfo& info) override;
    void deleteFirmwareInfo() override;
    void saveShownCloudAssignments() override;
    void migrateBelow213() override;
    std::optional<User> user() override;
    QList<Assignment> assignments() override;
    void replaceAssignments(const QList<Assignment>& assignments) override;
    QCoro::Task<std::optional<QString>> syncAssignments() override;
    bool hasUserCredentials() override;
    bool shownOnboarding() override;
    bool migrated() override;
    void saveShownOnboarding() override;

    AppInfo info{true, 1, 2300};
    bool credentials = false;
    bool onboardingShown = false;
    bool migratedMarker = false;
    std::optional<User> signedInUser;
    QList<Assignment> storedAssignments;
    std::optional<FirmwareInfo> storedFirmware;
    // What the assets hold: a real package already kept, one that replaces the kept copy, or
    // only the placeholder (nothing kept).
    enum class Package { keptRealPackage, newRealPackage, placeholderOnly } package = Package::keptRealPackage;
    QString failingCall;
    QString failureText;
    QStringList calls;

private:
    void record(const QString& call);
};
