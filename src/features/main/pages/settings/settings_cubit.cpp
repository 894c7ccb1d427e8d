#include "features/main/pages/settings/settings_cubit.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "features/common/data/local/app_info_store.h"
#include "features/common/ui/generic/utils/file_ext.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/main/main_cubit.h"
#include "features/main/usecases/delete_old_uploads.h"
#include "features/main/usecases/export_assignments.h"
#include "features/main/usecases/import_assignments.h"
#include "features/main/usecases/sign_out.h"
#include "services/generic/auto_update_service.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/logger.h"
#include "services/generic/picker_service.h"
#include "start/service_registry.h"

#include <QPointer>

namespace
{

const Logger& settingsCubitLog()
{
    static const Logger logger(QStringLiteral("SettingsCubit"));
    return logger;
}

SettingsState initialSettings(const ServiceRegistry& registry)
{
    const LocalStore& store = registry.get<LocalStore>();
    const std::optional<QString> logo = store.getCustomLogoFileName();
    return SettingsState::initial(store.getUser().value_or(User{}),
                                  logo ? std::optional(registry.get<FileStorageService>().appDocumentsFile(*logo))
                                       : std::nullopt,
                                  store.numDaysKeepUploads());
}

} // namespace

// Busy on while it lives: a failing or abandoned operation never leaves the tab covered.
class SettingsCubit::BusyScope final
{
public:
    explicit BusyScope(SettingsCubit& cubit) : cubit_(&cubit) { cubit.setBusy(true); }
    ~BusyScope()
    {
        if (cubit_)
            cubit_->setBusy(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QPointer<SettingsCubit> cubit_;
};

SettingsCubit::SettingsCubit(ServiceRegistry& registry, std::function<void()> customLogoUpdated, QObject* parent)
    : Cubit(initialSettings(registry), parent), navigator_(registry.get<AppNavigator>()),
      messenger_(registry.get<AppMessenger>()), appInfo_(registry.get<AppInfoStore>()),
      localStore_(registry.get<LocalStore>()), files_(registry.get<FileStorageService>()),
      picker_(registry.get<PickerService>()), signOut_(registry.get<SignOut>()),
      autoUpdate_(registry.get<AutoUpdateService>()), exportAssignments_(registry.get<ExportAssignments>()),
      importAssignments_(registry.get<ImportAssignments>()), deleteOldUploads_(registry.get<DeleteOldUploads>()),
      customLogoUpdated_(std::move(customLogoUpdated))
{
}

SettingsCubit::SettingsCubit(ServiceRegistry& registry, MainCubit& mainCubit, QObject* parent)
    : SettingsCubit(
          registry,
          [main = QPointer(&mainCubit)] {
              if (main)
                  main->customLogoUpdated();
          },
          parent)
{
}

void SettingsCubit::setBusy(bool busy)
{
    safeEmit(state().withActionInProgress(busy));
}

void SettingsCubit::pageStarted()
{
    safeEmit(state().withVersionName(appInfo_.currentVersionFull()));
}

void SettingsCubit::devRequested()
{
    int taps = state().numConcurrentClicks + 1;
    if (taps >= tapsToOpenDevTools) {
        navigator_.goToDev();
        taps = 0;
    }
    safeEmit(state().withNumConcurrentClicks(taps));
}

QCoro::Task<> SettingsCubit::checkForUpdatesRequested()
{
    BusyScope busy(*this);
    co_await autoUpdate_.checkForUpdates();
}

void SettingsCubit::numDaysChanged(int numDays)
{
    safeEmit(state().withNumDaysKeepUploads(numDays));
    localStore_.saveNumDaysKeepUploads(numDays);
}

void SettingsCubit::overwriteInCaseOfConflictToggled()
{
    safeEmit(state().withOverwriteInCaseOfConflict(!state().overwriteInCaseOfConflict));
}

void SettingsCubit::deleteAllUploadsRequested()
{
    navigator_.showSureDialog(AppTexts::sureDeleteAllUploads(), [self = QPointer(this)] {
        if (self)
            spawn(self->deleteAllUploadsConfirmed());
    });
}

QCoro::Task<> SettingsCubit::deleteAllUploadsConfirmed()
{
    QPointer self(this);
    QStringList failures;
    {
        BusyScope busy(*this);
        failures = co_await deleteOldUploads_.call(true);
        if (!self)
            co_return;
    }
    if (failures.isEmpty())
        messenger_.showInfoSnackBar(AppTexts::successDeleteAllUploads());
    else
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), failures.join(QLatin1Char('\n')));
}

void SettingsCubit::signOutRequested()
{
    navigator_.showSureDialog(AppTexts::sureSignOut(), [self = QPointer(this)] {
        if (self)
            spawn(self->signOutConfirmed());
    });
}

QCoro::Task<> SettingsCubit::signOutConfirmed()
{
    QPointer self(this);
    // Stays busy: the tab goes away with the main page.
    setBusy(true);
    co_await signOut_.call();
    if (!self)
        co_return;
    navigator_.moveToLogIn();
}

QCoro::Task<> SettingsCubit::exportAssignmentsRequested()
{
    QPointer self(this);
    BusyScope busy(*this);
    const std::optional<QString> failure = co_await exportAssignments_.call();
    if (self && failure)
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), *failure);
}

QCoro::Task<> SettingsCubit::importAssignmentsRequested()
{
    BusyScope busy(*this);
    co_await importAssignments_.call(state().overwriteInCaseOfConflict);
}

QCoro::Task<> SettingsCubit::customLogoEditRequested()
{
    QPointer self(this);
    const PickResult result = co_await picker_.pick(PickerFileType::image, PickerImageVideoSource::gallery);
    if (!self)
        co_return;
    if (const auto* failure = std::get_if<PickResults::Failure>(&result))
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), failure->errorDetails);
    else if (const auto* picked = std::get_if<PickResults::Success>(&result))
        keepLogo(picked->file);
}

void SettingsCubit::keepLogo(const QString& pickedFile)
{
    BusyScope busy(*this);
    const std::optional<QString> extension = fileExtension(pickedFile);
    const QString name = QStringLiteral("custom_logo_") + FileStorageService::newTimeUuid() +
                         (extension ? QLatin1Char('.') + *extension : QString());
    const QString path = files_.appDocumentsFile(name);
    try {
        FileStorageService::copyFile(pickedFile, path);
        localStore_.saveCustomLogoFileName(name);
    } catch (const std::exception& e) {
        // The previous logo stays; a copy that was written but not recorded is removed again.
        settingsCubitLog().warning(QStringLiteral("Failed to keep the team logo: ") + QString::fromStdString(e.what()));
        try {
            safeDelete(path);
        } catch (const std::exception&) {
        }
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), QString::fromStdString(e.what()));
        return;
    }
    if (const std::optional<QString> previous = state().customLogoPath) {
        try {
            safeDelete(*previous);
        } catch (const std::exception& e) {
            settingsCubitLog().warning(QStringLiteral("Failed to delete the previous team logo: ") +
                                       QString::fromStdString(e.what()));
        }
    }
    safeEmit(state().withActionInProgress(false).withCustomLogoPath(path));
    if (customLogoUpdated_)
        customLogoUpdated_();
}
