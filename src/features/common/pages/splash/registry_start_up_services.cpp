/*
 * Carries out each start-up step by looking up the matching service in the registry on every call
 * and forwarding to it. Most steps pass straight through. Reachability monitoring is spawned
 * rather than returned. The app-info save logs store errors instead of throwing. The credentials
 * check also requires a readable stored user.
 */
#include "features/common/pages/splash/registry_start_up_services.h"

#include "app/app_locale.h"
#include "features/main/data/local/legacy_local_store.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/utils/is_firmware_package.h"
#include "features/main/usecases/sync_assignments.h"
#include "services/custom/protocol_service.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/logger.h"
#include "services/generic/online_service.h"
#include "start/service_registry.h"

#include <stdexcept>

QCoro::Task<> RegistryStartUpServices::initLocale()
{
    return AppLocale::init();
}

void RegistryStartUpServices::startReachabilityMonitoring()
{
    // Spawned rather than returned, so the caller never waits for OnlineService's init.
    spawn(registry_.get<OnlineService>().init());
}

QCoro::Task<> RegistryStartUpServices::initSensorLink()
{
    // Returns the init task itself, so the caller decides whether and when to await it.
    return registry_.get<ProtocolService>().init();
}

AppInfo RegistryStartUpServices::appInfo()
{
    return registry_.get<AppInfoStore>().get();
}

QCoro::Task<> RegistryStartUpServices::saveAppInfo(int versionCode)
{
    // Started without waiting: preferences that cannot be written only make the next start
    // count as a first run again.
    try {
        // Only std::runtime_error is caught; any other exception leaves the coroutine.
        registry_.get<AppInfoStore>().save(versionCode);
    } catch (const std::runtime_error& error) {
        Logger(QStringLiteral("SplashCubit"))
            .warning(QStringLiteral("Failed to store the app version: ") + QString::fromStdString(error.what()));
    }
    co_return;
}

QCoro::Task<std::optional<FileStorageService::KeptFile>> RegistryStartUpServices::keepFirmwarePackage(QString assetPath)
{
    // Passes isFirmwarePackage as the filter the storage service applies to the asset; its result
    // comes back unchanged.
    co_return registry_.get<FileStorageService>().keepAcceptedAsset(assetPath, &isFirmwarePackage);
}

LegacyData RegistryStartUpServices::legacyData()
{
    return registry_.get<LegacyLocalStore>().getData();
}

// Each LocalStore step fetches the store from the registry again; this object caches nothing.
std::optional<FirmwareInfo> RegistryStartUpServices::firmwareInfo()
{
    return registry_.get<LocalStore>().getFirmwareInfo();
}

void RegistryStartUpServices::saveFirmwareInfo(const FirmwareInfo& info)
{
    registry_.get<LocalStore>().saveFirmwareInfo(info);
}

void RegistryStartUpServices::deleteFirmwareInfo()
{
    registry_.get<LocalStore>().deleteFirmwareInfo();
}

void RegistryStartUpServices::saveShownCloudAssignments()
{
    registry_.get<LocalStore>().saveShownCloudAssignments();
}

void RegistryStartUpServices::migrateBelow213()
{
    registry_.get<LocalStore>().migrateBelow213();
}

std::optional<User> RegistryStartUpServices::user()
{
    return registry_.get<LocalStore>().getUser();
}

QList<Assignment> RegistryStartUpServices::assignments()
{
    return registry_.get<LocalStore>().getAssignments();
}

void RegistryStartUpServices::replaceAssignments(const QList<Assignment>& assignments)
{
    registry_.get<LocalStore>().replaceAssignments(assignments);
}

QCoro::Task<std::optional<QString>> RegistryStartUpServices::syncAssignments()
{
    // Returns the use case's task without awaiting it; its optional string comes through
    // unchanged.
    return registry_.get<SyncAssignments>().call();
}

bool RegistryStartUpServices::hasUserCredentials()
{
    // Credentials without a readable user (a damaged stored user) reach none of the user's data:
    // the user signs in again, and the data keyed by the user is there once more.
    const LocalStore& store = registry_.get<LocalStore>();
    // Stored credentials with no readable user give false, as do a user with no credentials; both
    // must be present.
    return store.getUserCredentials().has_value() && store.getUser().has_value();
}

bool RegistryStartUpServices::shownOnboarding()
{
    return registry_.get<LocalStore>().shownOnboarding();
}

bool RegistryStartUpServices::migrated()
{
    return registry_.get<LocalStore>().migrated();
}

void RegistryStartUpServices::saveShownOnboarding()
{
    registry_.get<LocalStore>().saveShownOnboarding();
}
