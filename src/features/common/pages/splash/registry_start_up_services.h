/*
 * Declares the StartUpServices implementation that resolves every step from a ServiceRegistry.
 */
#pragma once

#include "features/common/pages/splash/start_up_services.h"

// Only a forward declaration is needed here, because the class holds just a reference to the
// registry.
class ServiceRegistry;

// The start-up steps on the registry's services.
class RegistryStartUpServices final : public StartUpServices
{
public:
    // Keeps only a reference, so the registry must outlive this object; services are looked up on
    // each call.
    explicit RegistryStartUpServices(ServiceRegistry& registry) : registry_(registry) {}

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
    // True only when both credentials and a readable user are stored.
    bool hasUserCredentials() override;
    bool shownOnboarding() override;
    bool migrated() override;
    void saveShownOnboarding() override;

private:
    // Not owned; every step goes through it.
    ServiceRegistry& registry_;
};
