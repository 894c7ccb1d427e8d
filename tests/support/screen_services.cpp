/*
 * Assembles the service graph that the screens use in a ServiceRegistry, over a temporary home
 * whose data directory replaces XDG_DATA_HOME for the object's lifetime. Each service is created,
 * added and, where needed, initialised before any service that takes it as a dependency, so the
 * references passed along stay valid until the registry is reset. The REST store always reports
 * itself unreachable, while assignments sync to a fake document store. The helper methods read
 * back what the recording hosts and fake dialogs saw, or wait for a cloud push to finish.
 */
#include "support/screen_services.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "features/common/data/local/app_info_store.h"
#include "features/common/data/local/secure_store.h"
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
#include "features/main/usecases/sign_out.h"
#include "features/main/usecases/sync_assignments.h"
#include "features/main/usecases/upload_file.h"
#include "services/generic/auto_update_service.h"
#include "services/generic/crash/crash_reporter.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/image_picker.h"
#include "services/generic/launcher_service.h"
#include "services/generic/log_service.h"
#include "services/generic/logger.h"
#include "services/generic/picker_service.h"
#include "start/register_instances.h"
#include "support/fake_keychain.h"
#include "support/local_store_harness.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QFile>
#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;

// Records the offered build number and answers false.
QCoro::Task<bool> RecordingUpdatePrompt::offerUpdate(AppcastItem item)
{
    events << QStringLiteral("offer %1").arg(item.buildNumber);
    co_return false;
}

namespace
{

// Gives a fixed device description for uploads, the same one RemoteDataStoreHarness uses.
QCoro::Task<UploadSourceDevice> screenServicesDevice()
{
    co_return UploadSourceDevice{QStringLiteral("Model X1"), QStringLiteral("Debian 12")};
}

} // namespace

// The previous XDG_DATA_HOME is read in the initializer, before the body changes it, so the
// destructor can restore it.
ScreenServices::ScreenServices(BoxOptions boxOptions) : previousDataHome_(qgetenv("XDG_DATA_HOME"))
{
    // Throws before the environment is touched if the temporary home or the fake document store
    // cannot be set up.
    if (!home.isValid() || !documentStore.start())
        throw std::runtime_error("Cannot set up the screen services");
    // Set before any service is created, so every service below is built while the private data
    // directory is in effect.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    registry = std::make_unique<ServiceRegistry>(clock);
    ServiceRegistry& r = *registry;

    auto& appInfo = r.add(std::make_unique<AppInfoStore>(home.filePath(QStringLiteral("preferences.ini"))));
    appInfo.init();
    auto& crash = r.add(std::make_unique<CrashService>(
        std::make_unique<CrashReporter>(home.filePath(QStringLiteral("crash-reports"))), [](int) {}));
    auto& files = r.add(std::make_unique<FileStorageService>());
    files.init();
    auto& log = r.add(std::make_unique<LogService>(crash, files, appInfo, clock));
    log.init();
    auto& secureStore = r.add(std::make_unique<SecureStore>(std::make_unique<FakeKeychain>()));
    auto& localStore = r.add(std::make_unique<LocalStore>(secureStore, files, std::move(boxOptions)));
    // The local store must be open before the sign-in below writes the test user into it.
    runTask(localStore.init(false));
    // Signs the test user in directly, so screens start signed in without any network call.
    localStore.signedIn(UserCredentials{QStringLiteral("a"), QStringLiteral("r"),
                                        LocalStoreHarness::testUser().emailAddress,
                                        QDateTime::fromSecsSinceEpoch(4102444800)},
                        LocalStoreHarness::testUser(), {});

    auto& messenger = r.add(std::make_unique<AppMessenger>(errorDetailsThrough(r)));
    // The hosts are attached here and detached in the destructor, before the registry destroys the
    // messenger and navigator.
    messenger.attach(&messengerHost);
    auto& navigator = r.add(std::make_unique<AppNavigator>());
    navigator.attach(&navigatorHost);
    // The launcher and picker share the fake dialogs and URL opener that tests drive and inspect.
    auto& launcher = r.add(std::make_unique<LauncherService>(opener, dialogs));
    auto& picker = r.add(std::make_unique<PickerService>(std::make_unique<DesktopImagePicker>(dialogs), dialogs));
    // Feeds are read from this computer only; none answers here unless a test starts one.
    r.add(std::make_unique<AutoUpdateService>(clock, opener, updatePrompt, 2230, QStringLiteral("http://127.0.0.1:9")));
    // The local store serves as the credential source for sign-out, for the REST store and for its
    // auth interceptor.
    auto& signOut = r.add(std::make_unique<SignOut>(localStore, crash));
    // The reachability answer is always false, so tests see the REST service offline.
    auto& rest = r.add(std::make_unique<RemoteDataStore>(
        RemoteDataStore::Services{crash, [] { return false; }, localStore, navigator, messenger, appInfo, signOut,
                                  [] { return screenServicesDevice(); }, clock},
        std::make_unique<AuthInterceptor>(localStore)));
    // The document store client is pointed at the fake document store started above, through its
    // base address and project id.
    auto& firebase = r.add(std::make_unique<FirebaseStore>(
        std::make_unique<DocumentStoreClient>(
            DocumentStoreSettings{documentStore.baseUrl(), FakeDocumentStore::projectId, QStringLiteral("key"), 20s},
            clock),
        clock));
    // The use cases come last because each one takes references to services registered above it.
    auto& toCloud = r.add(std::make_unique<SaveAssignmentsToCloud>(firebase, messenger));
    auto& sync = r.add(std::make_unique<SyncAssignments>(localStore, firebase, toCloud, messenger, clock));
    r.add(std::make_unique<SaveAssignment>(localStore, sync));
    r.add(std::make_unique<DeleteAssignment>(localStore, sync));
    r.add(std::make_unique<ExportAssignments>(localStore, files, launcher));
    r.add(std::make_unique<ImportAssignments>(localStore, picker, messenger, sync));
    r.add(std::make_unique<UploadFile>(rest, files, messenger, localStore, clock));
    r.add(std::make_unique<DeleteOldUploads>(localStore, files, clock));
}

ScreenServices::~ScreenServices()
{
    registry->get<AppNavigator>().detach(&navigatorHost);
    registry->get<AppMessenger>().detach(&messengerHost);
    // Destroying the registry ends every service before the log level and the environment are
    // restored.
    registry.reset();
    // File logging switched on by a test must not outlive it.
    LogHub::setRootLevel(LogHub::levelInfo);
    qputenv("XDG_DATA_HOME", previousDataHome_);
}

LocalStore& ScreenServices::store() const
{
    return registry->get<LocalStore>();
}

FileStorageService& ScreenServices::files() const
{
    return registry->get<FileStorageService>();
}

QString ScreenServices::writeOutside(const QString& name, const QByteArray& bytes) const
{
    // The file goes directly into the temporary home, beside its data directory rather than under
    // it, so it lies outside the app's directories; a short write throws just as a failed open
    // does.
    const QString path = home.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("Cannot write " + path.toStdString());
    return path;
}

void ScreenServices::pickNext(const QString& path)
{
    // The size is read when the dialog is answered, not now, so the file may still be written
    // after this call.
    dialogs->openAnswer = [path] { return FileDialogs::ChosenFile{path, QFile(path).size()}; };
}

QStringList ScreenServices::messages() const
{
    QStringList shown;
    // Each request becomes one entry, in request order; any kind other than error is shown as
    // info.
    for (const SnackBarRequest& request : messengerHost.requests)
        shown << (request.kind == SnackBarRequest::Kind::error ? QStringLiteral("error: ") : QStringLiteral("info: ")) +
                     request.message;
    return shown;
}

void ScreenServices::settleCloud()
{
    const SyncAssignments& sync = registry->get<SyncAssignments>();
    // Polls through waitUntil until the sync use case reports that no push is running.
    waitUntil([&] { return !sync.isPushing(); });
}
