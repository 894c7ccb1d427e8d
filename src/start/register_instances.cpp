/*
 * Builds every service in dependency order and adds it to the registry, which owns it; the
 * reference each add returns is passed to the services built after it. Services that others need
 * ready are initialised right after being added, and awaited where needed: the app-info store, the
 * cloud service, crash reporting, file storage, logging, the local store and the remote
 * configuration. An exception from any step leaves the coroutine and ends start-up there.
 */
#include "start/register_instances.h"

#include "app/app_cubit.h"
#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/route_observer.h"
#include "features/common/data/local/app_info_store.h"
#include "features/common/data/local/qt_keychain.h"
#include "features/common/data/local/secure_store.h"
#include "features/main/data/local/legacy_local_store.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/auth_interceptor.h"
#include "features/main/data/remote/document_store_client.h"
#include "features/main/data/remote/firebase_store.h"
#include "features/main/data/remote/remote_data_store.h"
#include "features/main/usecases/delete_assignment.h"
#include "features/main/usecases/delete_old_uploads.h"
#include "features/main/usecases/export_assignments.h"
#include "features/main/usecases/import_assignments.h"
#include "features/main/usecases/save_assignment.h"
#include "features/main/usecases/save_assignments_to_cloud.h"
#include "features/main/usecases/sign_in.h"
#include "features/main/usecases/sign_out.h"
#include "features/main/usecases/sync_assignments.h"
#include "features/main/usecases/sync_upload.h"
#include "features/main/usecases/upload_file.h"
#include "services/custom/firebase/fire_service.h"
#include "services/custom/protocol_service.h"
#include "services/custom/usb_service.h"
#include "services/generic/auto_update_service.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/device_service.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/http_reachability_monitor.h"
#include "services/generic/image_picker.h"
#include "services/generic/launcher_service.h"
#include "services/generic/log_service.h"
#include "services/generic/online_service.h"
#include "services/generic/permission_service.h"
#include "services/generic/picker_service.h"
#include "services/generic/qt_file_dialogs.h"
#include "services/generic/remote_config_client.h"
#include "services/generic/remote_config_service.h"
#include "services/generic/update_prompt.h"
#include "services/generic/url_opener.h"
#include "services/generic/window_service.h"
#include "start/build_settings.h"
#include "start/service_registry.h"

namespace
{

QCoro::Task<UploadSourceDevice> readUploadSource(DeviceService& deviceService)
{
    // Reads the device info again on each call and keeps only the model and OS version for
    // uploads.
    const DeviceInfo info = co_await deviceService.readInfo();
    co_return UploadSourceDevice{info.model, info.osVersion};
}

} // namespace

AppMessenger::ShowErrorDetails errorDetailsThrough(ServiceRegistry& registry)
{
    // The navigator is looked up when an error is shown, not now, because AppMessenger is added
    // before AppNavigator exists.
    return [&registry](const QString& message, const QString& details) {
        registry.get<AppNavigator>().showErrorDetails(message, details);
    };
}

QCoro::Task<> registerInstances(ServiceRegistry& registry, QWidget& mainWindow)
{
    auto& appInfoStore = registry.add(std::make_unique<AppInfoStore>());
    appInfoStore.init();

    // FireService takes the registry's clock, the same one every later service receives.
    auto& fireService = registry.add(std::make_unique<FireService>(registry.clock()));
    // Awaited before DeviceService and RemoteConfigClient are given the cloud service below.
    co_await fireService.init();

    auto& crashService = registry.add(std::make_unique<CrashService>());
    // CrashService is initialised before LogService and the other services that receive it.
    co_await crashService.init();

    auto& fileStorage = registry.add(std::make_unique<FileStorageService>());
    fileStorage.init();

    auto& logService =
        registry.add(std::make_unique<LogService>(crashService, fileStorage, appInfoStore, registry.clock()));
    // Logging starts only after crash reporting, file storage and the app-info store are ready,
    // since it takes all three.
    logService.init();

    // The secure store owns its keychain backend.
    auto& secureStore = registry.add(std::make_unique<SecureStore>(std::make_unique<QtKeychain>()));

    // The local store opens its boxes only after the legacy store and the first-run flag.
    auto& localStore = registry.add(std::make_unique<LocalStore>(secureStore, fileStorage));
    auto& legacyLocalStore = registry.add(std::make_unique<LegacyLocalStore>());
    legacyLocalStore.init();
    // isFirstTime comes from the app-info store initialised at the top.
    co_await localStore.init(appInfoStore.get().isFirstTime);

    registry.add(std::make_unique<RouteObserver>());
    registry.add(std::make_unique<AppMessenger>(errorDetailsThrough(registry)));
    registry.add(std::make_unique<AppNavigator>());

    // The launcher and the updater each get their own URL opener.
    registry.add(
        std::make_unique<LauncherService>(std::make_shared<DesktopUrlOpener>(), std::make_shared<QtFileDialogs>()));
    // One dialog object is shared by the image picker and the picker service.
    const auto pickerDialogs = std::make_shared<QtFileDialogs>();
    registry.add(std::make_unique<PickerService>(std::make_unique<DesktopImagePicker>(pickerDialogs), pickerDialogs));
    // A build number that is not an integer reaches the updater as 0.
    registry.add(std::make_unique<AutoUpdateService>(
        registry.clock(), std::make_shared<DesktopUrlOpener>(), std::make_shared<MessageBoxUpdatePrompt>(),
        BuildSettings::buildNumber().toInt(), BuildSettings::appcastBaseUrl()));
    registry.add(std::make_unique<WindowService>(mainWindow));
    // Initialised by the start-up screen.
    registry.add(std::make_unique<ProtocolService>(
        std::make_unique<UsbService>(appInfoStore, registry.get<FileStorageService>(), registry.clock())));
    auto& deviceService = registry.add(std::make_unique<DeviceService>(fireService));
    registry.add(std::make_unique<PermissionService>());
    auto& remoteConfig = registry.add(
        std::make_unique<RemoteConfigService>(std::make_unique<RemoteConfigClient>(fireService, registry.clock())));
    // Awaited, so the defaults are registered before the remaining services are built.
    co_await remoteConfig.init();
    auto& onlineService =
        registry.add(std::make_unique<OnlineService>(std::make_unique<HttpReachabilityMonitor>(registry.clock())));
    // SignOut is built before RemoteDataStore, which receives it.
    auto& signOut = registry.add(std::make_unique<SignOut>(localStore, crashService));
    // Connectivity and device details are passed as callbacks, so each is read when it is needed
    // rather than now.
    auto& remoteDataStore = registry.add(std::make_unique<RemoteDataStore>(
        RemoteDataStore::Services{crashService, [&onlineService] { return onlineService.isInternetConnected(); },
                                  localStore, registry.get<AppNavigator>(), registry.get<AppMessenger>(), appInfoStore,
                                  signOut, [&deviceService] { return readUploadSource(deviceService); },
                                  registry.clock()},
        std::make_unique<AuthInterceptor>(localStore)));

    // The poll interval comes from the environment or the build and is at least one second.
    auto& firebaseStore = registry.add(std::make_unique<FirebaseStore>(
        std::make_unique<DocumentStoreClient>(
            DocumentStoreSettings{BuildSettings::documentStoreBaseUrl(), BuildSettings::projectId(),
                                  BuildSettings::apiKey(),
                                  std::chrono::seconds(BuildSettings::documentStorePollSeconds())},
            registry.clock()),
        registry.clock()));

    auto& saveAssignmentsToCloud =
        registry.add(std::make_unique<SaveAssignmentsToCloud>(firebaseStore, registry.get<AppMessenger>()));
    // SyncAssignments is built before the use cases that save, delete or import assignments, which
    // all take it.
    auto& syncAssignments = registry.add(std::make_unique<SyncAssignments>(
        localStore, firebaseStore, saveAssignmentsToCloud, registry.get<AppMessenger>(), registry.clock()));
    registry.add(std::make_unique<SaveAssignment>(localStore, syncAssignments));
    registry.add(std::make_unique<DeleteAssignment>(localStore, syncAssignments));
    registry.add(std::make_unique<ExportAssignments>(localStore, fileStorage, registry.get<LauncherService>()));
    registry.add(std::make_unique<ImportAssignments>(localStore, registry.get<PickerService>(),
                                                     registry.get<AppMessenger>(), syncAssignments));
    registry.add(std::make_unique<SignIn>(localStore, remoteDataStore, crashService, registry.get<AppMessenger>(),
                                          syncAssignments, registry.clock()));
    // UploadFile is kept for SyncUpload, which also takes the protocol service.
    auto& uploadFile = registry.add(std::make_unique<UploadFile>(
        remoteDataStore, fileStorage, registry.get<AppMessenger>(), localStore, registry.clock()));
    registry.add(std::make_unique<DeleteOldUploads>(localStore, fileStorage, registry.clock()));
    registry.add(std::make_unique<SyncUpload>(registry.get<ProtocolService>(), fileStorage, localStore, uploadFile,
                                              crashService, registry.clock()));

    // Added last; it takes no other service.
    registry.add(std::make_unique<AppCubit>());
}
