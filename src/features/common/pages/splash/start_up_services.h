#pragma once

#include "features/common/data/local/app_info_store.h"
#include "features/main/models/assignment.h"
#include "features/main/models/firmware_info.h"
#include "features/main/models/legacy_data.h"
#include "features/main/models/user.h"
#include "services/generic/file_storage_service.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// What the start-up sequence asks of the app's services, one operation per call it makes: the
// registry's services in the app (RegistryStartUpServices), a recording fake in tests. Every
// operation throws what the service behind it throws. UI thread.
class StartUpServices
{
public:
    virtual ~StartUpServices() = default;

    virtual QCoro::Task<> initLocale() = 0;
    // Starts following reachability; its errors go to the crash hooks.
    virtual void startReachabilityMonitoring() = 0;
    virtual QCoro::Task<> initSensorLink() = 0;

    virtual AppInfo appInfo() = 0;
    // Stores the version code and marks the first run as done.
    virtual QCoro::Task<> saveAppInfo(int versionCode) = 0;
    // The copy of the firmware package asset in the application-support directory, kept only
    // when it is a real firmware package (FileStorageService::keepAcceptedAsset); none else.
    virtual QCoro::Task<std::optional<FileStorageService::KeptFile>> keepFirmwarePackage(QString assetPath) = 0;
    virtual LegacyData legacyData() = 0;

    virtual std::optional<FirmwareInfo> firmwareInfo() = 0;
    virtual void saveFirmwareInfo(const FirmwareInfo& info) = 0;
    virtual void deleteFirmwareInfo() = 0;
    virtual void saveShownCloudAssignments() = 0;
    virtual void migrateBelow213() = 0;
    virtual std::optional<User> user() = 0;
    virtual QList<Assignment> assignments() = 0;
    virtual void replaceAssignments(const QList<Assignment>& assignments) = 0;
    // The error of a local store that could not keep the merged assignments; none else.
    virtual QCoro::Task<std::optional<QString>> syncAssignments() = 0;

    virtual bool hasUserCredentials() = 0;
    virtual bool shownOnboarding() = 0;
    virtual bool migrated() = 0;
    virtual void saveShownOnboarding() = 0;
};
