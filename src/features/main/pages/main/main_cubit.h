#pragma once

#include "app/navigator_host.h"
#include "features/common/utils/cubit.h"
#include "features/main/models/assignment.h"
#include "features/main/models/athlete.h"
#include "features/main/models/upload.h"
#include "features/main/models/user.h"
#include "features/main/pages/main/main_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class AppMessenger;
class AppNavigator;
class AssignmentsFollower;
class Clock;
class DeleteOldUploads;
class FirebaseStore;
class LauncherService;
class LocalStore;
class OnlineStatusStream;
class OnlineService;
class RemoteDataStore;
class SyncAssignments;
class UploadFile;
struct OnlineStatus;

// The main page's state holder: the selected tab and the page-wide refresh state, plus the
// page's background work: renewing a long-expired token, refreshing athletes and activity types,
// retrying failed uploads and pending assignment changes when the Internet returns, following
// the user's cloud assignment list while the app is active (each list goes through
// SyncAssignments, which merges it with the local changes the cloud does not hold yet), the
// one-time cloud-assignments notice and the clean-up of old uploads. QtCore only; UI thread; one per opening of the
// main route.
class MainCubit final : public Cubit<MainState>
{
    Q_OBJECT
public:
    struct Services {
        LocalStore& localStore;
        AppNavigator& navigator;
        AppMessenger& messenger;
        RemoteDataStore& remoteDataStore;
        OnlineService& onlineService;
        UploadFile& uploadFile;
        FirebaseStore& firebaseStore;
        SyncAssignments& syncAssignments;
        DeleteOldUploads& deleteOldUploads;
        LauncherService& launcher;
        Clock& clock;
        // Builds the one-time cloud-assignments notice; the screen side supplies it.
        WidgetBuilder cloudAssignmentsDialog;
        // The support page that help opens.
        QString supportPageUrl;
    };

    explicit MainCubit(Services services, QObject* parent = nullptr);
    ~MainCubit() override;

    // Completes after the token step; the rest is started without waiting. Called once.
    QCoro::Task<> pageStarted();
    QCoro::Task<RefreshState> refreshToken();
    QCoro::Task<> refreshAthletes();
    // The retry of the page's error panel: the token step again.
    void retryRequested();
    void tabChangeRequested(int index);
    void helpRequested();
    void customLogoUpdated();
    // The window regained the focus: athletes again, the cloud list followed anew, the notice.
    void appResumed();
    // The window lost the focus: stop following the cloud list.
    void appPaused();
    void close() override;

    // Whether the cloud assignment list is being followed now.
    bool isFollowingCloudAssignments() const;

signals:
    // For the sensors tab (the route connects them). Athletes: before they are stored.
    void athletesUpdated(const QList<Athlete>& athletes);
    void customLogoChanged();
    // The local list after a cloud list was applied.
    void assignmentsReplaced(const QList<Assignment>& assignments);

private:
    // False when the page cannot go on (no credentials: the log-in screen replaces it).
    QCoro::Task<bool> refresh();
    void onOnlineStatus(const OnlineStatus& status);
    void retryPendingUploads();
    QCoro::Task<> silentRefreshActivities();
    void listenToCloudAssignmentChanges();
    void showCloudAssignmentsDialogIfNeeded();
    void showFetchError(const std::optional<QString>& message, const QString& details);

    Services services_;
    std::unique_ptr<OnlineStatusStream> onlineSubscription_;
    AssignmentsFollower* follower_; // a child of this holder
};

// Orders uploads newest first and attaches their athletes; uploads whose athlete is not among
// `athletes` are dropped.
QList<Upload> processedUploads(const QList<Upload>& uploads, const QList<Athlete>& athletes);
