/*
 * Holds the settings tab's state and turns its user actions into store writes, use-case calls and
 * navigation. Each long operation is a coroutine that marks the state busy through BusyScope.
 * After each await it checks a QPointer to itself, since the cubit can be destroyed while it
 * waits. Deleting uploads and signing out first show a confirmation dialog, whose callback spawns
 * the confirmed coroutine. Storage failures are reported through EnvironmentFailure and the
 * messenger, and the logo callback runs once a new logo is kept.
 */
#include "features/main/pages/settings/settings_cubit.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "app/environment_failure.h"
#include "features/common/data/local/app_info_store.h"
#include "features/common/utils/file_ext.h"
#include "features/main/data/local/local_store.h"
#include "features/main/usecases/delete_old_uploads.h"
#include "features/main/usecases/export_assignments.h"
#include "features/main/usecases/import_assignments.h"
#include "features/main/usecases/sign_out.h"
#include "services/generic/auto_update_service.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/logger.h"
#include "services/generic/picker_service.h"

#include <QPointer>

#include <stdexcept>

namespace
{

const Logger& settingsCubitLog()
{
    // A function-local static: built on the first call rather than at program start.
    static const Logger logger(QStringLiteral("SettingsCubit"));
    return logger;
}

SettingsState initialSettings(const SettingsCubit::Services& services)
{
    const LocalStore& store = services.localStore;
    const std::optional<QString> logo = store.getCustomLogoFileName();
    // A missing user becomes a default User; a stored logo file name becomes its full path in the
    // app documents folder.
    return SettingsState::initial(store.getUser().value_or(User{}),
                                  logo ? std::optional(services.files.appDocumentsFile(*logo)) : std::nullopt,
                                  store.numDaysKeepUploads());
}

} // namespace

// Busy on while it lives: a failing or abandoned operation never leaves the tab covered.
class SettingsCubit::BusyScope final
{
public:
    // Sets busy on construction. The destructor clears it on every way out of the scope, including
    // exceptions and an early co_return.
    explicit BusyScope(SettingsCubit& cubit) : cubit_(&cubit) { cubit.setBusy(true); }
    ~BusyScope()
    {
        // The QPointer is null once the cubit is gone, so a scope ending in a coroutine that
        // outlived the cubit emits nothing.
        if (cubit_)
            cubit_->setBusy(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QPointer<SettingsCubit> cubit_;
};

SettingsCubit::SettingsCubit(Services services, QObject* parent)
    : Cubit(initialSettings(services), parent), navigator_(services.navigator), messenger_(services.messenger),
      appInfo_(services.appInfo), localStore_(services.localStore), files_(services.files), picker_(services.picker),
      signOut_(services.signOut), autoUpdate_(services.autoUpdate), exportAssignments_(services.exportAssignments),
      importAssignments_(services.importAssignments), deleteOldUploads_(services.deleteOldUploads),
      customLogoUpdated_(std::move(services.customLogoUpdated))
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
    // Counts consecutive taps. For a threshold of N, tap N opens the dev screen and stores 0, so
    // the next tap starts again at 1.
    int taps = state().numConcurrentClicks + 1;
    if (taps >= tapsToOpenDevTools) {
        navigator_.goToDev();
        taps = 0;
    }
    safeEmit(state().withNumConcurrentClicks(taps));
}

QCoro::Task<> SettingsCubit::checkForUpdatesRequested()
{
    // Busy for the whole check; cleared when the coroutine finishes or is destroyed.
    BusyScope busy(*this);
    co_await autoUpdate_.checkForUpdates();
}

void SettingsCubit::numDaysChanged(int numDays)
{
    // Kept so that a failed save can put back the value that was shown.
    const int previous = state().numDaysKeepUploads;
    // The new value shows at once, before the save completes.
    safeEmit(state().withNumDaysKeepUploads(numDays));
    LocalStore& store = localStore_;
    // Not stored, the choice shown goes back to the one the automatic deletion reads.
    EnvironmentFailure::startShowingIfFailed(
        messenger_, settingsCubitLog(), QStringLiteral("Failed to store the days to keep uploads"),
        store.durably([&store, numDays] { store.saveNumDaysKeepUploads(numDays); }), [self = QPointer(this), previous] {
            // Skips the rollback if the cubit was destroyed before the failure was reported.
            if (self)
                self->safeEmit(self->state().withNumDaysKeepUploads(previous));
        });
}

void SettingsCubit::overwriteInCaseOfConflictToggled()
{
    // Held only in the state; importAssignmentsRequested reads it when an import starts.
    safeEmit(state().withOverwriteInCaseOfConflict(!state().overwriteInCaseOfConflict));
}

void SettingsCubit::deleteAllUploadsRequested()
{
    // The cubit may be gone by the time the user confirms, hence the QPointer check before
    // spawning.
    navigator_.showSureDialog(AppTexts::sureDeleteAllUploads(), [self = QPointer(this)] {
        if (self)
            spawn(self->deleteAllUploadsConfirmed());
    });
}

QCoro::Task<> SettingsCubit::deleteAllUploadsConfirmed()
{
    QPointer self(this);
    // Collects the failure messages from the use case, plus the exception text if it throws.
    QStringList failures;
    {
        BusyScope busy(*this);
        try {
            failures = co_await deleteOldUploads_.call(true);
        } catch (const std::runtime_error& error) {
            // The files may be gone while the store could not forget their records.
            settingsCubitLog().warning(QStringLiteral("Uploads not forgotten: ") + QString::fromUtf8(error.what()));
            failures << QString::fromUtf8(error.what());
        }
        // Leaving here still ends BusyScope, whose own QPointer check skips the destroyed cubit.
        if (!self)
            co_return;
    }
    // Busy is already cleared when the result shows, since the scope ended with the block above.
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
    // A store that cannot forget the account leaves the user signed in, on this tab.
    const bool signedOut = co_await EnvironmentFailure::awaitShowingIfFailed(
        messenger_, settingsCubitLog(), QStringLiteral("Failed to sign out"), signOut_.call());
    if (!self)
        co_return;
    // Busy is cleared only on failure, so the user can retry from this tab.
    if (!signedOut) {
        setBusy(false);
        co_return;
    }
    navigator_.moveToLogIn();
}

QCoro::Task<> SettingsCubit::exportAssignmentsRequested()
{
    QPointer self(this);
    BusyScope busy(*this);
    // The use case returns a message on failure and nothing on success.
    const std::optional<QString> failure = co_await exportAssignments_.call();
    if (self && failure)
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), *failure);
}

QCoro::Task<> SettingsCubit::importAssignmentsRequested()
{
    BusyScope busy(*this);
    // The conflict choice is read from the state when the import starts.
    co_await importAssignments_.call(state().overwriteInCaseOfConflict);
}

QCoro::Task<> SettingsCubit::customLogoEditRequested()
{
    QPointer self(this);
    // Picking is not marked busy; only keeping the chosen file is.
    const PickResult result = co_await picker_.pick(PickerFileType::image, PickerImageVideoSource::gallery);
    if (!self)
        co_return;
    // Any other alternative of the result does nothing.
    if (const auto* failure = std::get_if<PickResults::Failure>(&result))
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), failure->errorDetails);
    else if (const auto* picked = std::get_if<PickResults::Success>(&result))
        co_await keepLogo(picked->file);
}

QCoro::Task<> SettingsCubit::keepLogo(QString pickedFile)
{
    QPointer self(this);
    BusyScope busy(*this);
    const std::optional<QString> extension = fileExtension(pickedFile);
    // The picked file's extension is kept when it has one: photo.png becomes custom_logo_ followed
    // by the new id and .png.
    const QString name = QStringLiteral("custom_logo_") + FileStorageService::newTimeUuid() +
                         (extension ? QLatin1Char('.') + *extension : QString());
    const QString path = files_.appDocumentsFile(name);
    try {
        // The file is copied before its name is recorded, so the store never names a file that was
        // not written.
        FileStorageService::copyFile(pickedFile, path);
        localStore_.saveCustomLogoFileName(name);
    } catch (const std::exception& e) {
        // The previous logo stays; a copy that was written but not recorded is removed again.
        settingsCubitLog().warning(QStringLiteral("Failed to keep the team logo: ") + QString::fromStdString(e.what()));
        try {
            // A failing cleanup is ignored; the error reported is the one from keeping the logo.
            safeDelete(path);
        } catch (const std::exception&) {
        }
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), QString::fromStdString(e.what()));
        co_return;
    }
    // The previous logo goes only once the new one's name is on disk.
    QCoro::Task<bool> flushing = EnvironmentFailure::awaitShowingIfFailed(
        messenger_, settingsCubitLog(), QStringLiteral("Failed to keep the team logo"), localStore_.flushed());
    // Waits for the store to reach disk; a failure is shown to the user and yields false.
    const bool onDisk = co_await flushing;
    if (!self)
        co_return;
    // The previous file is deleted only when it exists and the flush succeeded. Otherwise the
    // store may still name the old file, so it is kept.
    if (const std::optional<QString> previous = state().customLogoPath; previous && onDisk) {
        try {
            safeDelete(*previous);
        } catch (const std::exception& e) {
            settingsCubitLog().warning(QStringLiteral("Failed to delete the previous team logo: ") +
                                       QString::fromStdString(e.what()));
        }
    }
    // Clears busy and sets the new path in one emission; BusyScope clears busy once more when the
    // coroutine ends.
    safeEmit(state().withActionInProgress(false).withCustomLogoPath(path));
    // Runs the callback from SettingsArgs, through which the main page learns of the new logo.
    if (customLogoUpdated_)
        customLogoUpdated_();
}
