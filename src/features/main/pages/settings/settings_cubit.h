#pragma once

#include "features/common/utils/cubit.h"
#include "features/main/pages/settings/settings_state.h"

#include <QCoro/QCoroTask>

#include <functional>

class AppInfoStore;
class AppMessenger;
class AppNavigator;
class AutoUpdateService;
class DeleteOldUploads;
class ExportAssignments;
class FileStorageService;
class ImportAssignments;
class LocalStore;
class PickerService;
class SignOut;

// State holder of the settings tab: account, team logo, keep-uploads choice, assignment files,
// update check and the door to the developer tools. Long operations set `isActionInProgress`
// for as long as they run, cleared however they end. UI thread; owned by the main route.
class SettingsCubit final : public Cubit<SettingsState>
{
    Q_OBJECT
public:
    struct Services {
        AppNavigator& navigator;
        AppMessenger& messenger;
        AppInfoStore& appInfo;
        LocalStore& localStore;
        FileStorageService& files;
        PickerService& picker;
        SignOut& signOut;
        AutoUpdateService& autoUpdate;
        ExportAssignments& exportAssignments;
        ImportAssignments& importAssignments;
        DeleteOldUploads& deleteOldUploads;
        // Tells the main page, which hands the new team logo on to the sensors tab.
        std::function<void()> customLogoUpdated;
    };

    explicit SettingsCubit(Services services, QObject* parent = nullptr);

    void pageStarted();
    void signOutRequested();
    QCoro::Task<> customLogoEditRequested();
    void numDaysChanged(int numDays);
    // After yes: deletes every uploaded recording; files that cannot be deleted keep their
    // records and are shown as the generic message with the errors under DETAILS.
    void deleteAllUploadsRequested();
    // A failed export is shown as the generic message with the error under DETAILS.
    QCoro::Task<> exportAssignmentsRequested();
    QCoro::Task<> importAssignmentsRequested();
    void overwriteInCaseOfConflictToggled();
    QCoro::Task<> checkForUpdatesRequested();
    // Every fifth call opens the developer tools.
    void devRequested();

    static constexpr int tapsToOpenDevTools = 5;

private:
    class BusyScope;
    void setBusy(bool busy);
    QCoro::Task<> deleteAllUploadsConfirmed();
    QCoro::Task<> signOutConfirmed();
    QCoro::Task<> keepLogo(QString pickedFile);

    AppNavigator& navigator_;
    AppMessenger& messenger_;
    AppInfoStore& appInfo_;
    LocalStore& localStore_;
    FileStorageService& files_;
    PickerService& picker_;
    SignOut& signOut_;
    AutoUpdateService& autoUpdate_;
    ExportAssignments& exportAssignments_;
    ImportAssignments& importAssignments_;
    DeleteOldUploads& deleteOldUploads_;
    std::function<void()> customLogoUpdated_;
};
