/*
 * Runs the main page's start-up and background work on top of its state. pageStarted first awaits
 * refresh, which sends the user to log-in when no credentials are stored and otherwise renews a
 * token that expired more than two days ago. Only then does it start athletes, activity types, the
 * online-status subscription, the cloud-list follower, the one-time notice and the old-upload
 * clean-up. Each coroutine keeps a QPointer to the cubit and checks it, often together with
 * isClosed, after every await, because the page can be closed or destroyed meanwhile. Remote
 * results are variants handled case by case with Overloaded visitors.
 */
#include "features/main/pages/main/main_cubit.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "app/environment_failure.h"
#include "features/common/utils/date_time_ext.h"
#include "features/common/utils/overloaded.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/firebase_store.h"
#include "features/main/data/remote/remote_data_store.h"
#include "features/main/usecases/assignments_follower.h"
#include "features/main/usecases/delete_old_uploads.h"
#include "features/main/usecases/sync_assignments.h"
#include "features/main/usecases/upload_file.h"
#include "services/generic/clock.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/launcher_service.h"
#include "services/generic/logger.h"
#include "services/generic/online_service.h"
#include "services/generic/online_status_stream.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace
{

const Logger mainCubitLog(QStringLiteral("MainCubit"));

// Token and activity types are refreshed here only once they are this many days old.
constexpr int staleAfterDays = 2;

// Awaited only so the call runs as a spawned task; whatever the launcher answers is dropped.
QCoro::Task<> openIgnoringAnswer(LauncherService& launcher, QString url)
{
    co_await launcher.openExternalUrl(std::move(url));
}

// A recording that cannot be deleted is only logged (by the use case), and so is a store that
// cannot forget the deleted ones; the next start tries again.
QCoro::Task<> deleteOldUploadsQuietly(DeleteOldUploads& deleteOldUploads)
{
    // Only std::runtime_error is caught here; other exception types leave the task.
    try {
        co_await deleteOldUploads.call();
    } catch (const std::runtime_error& error) {
        mainCubitLog.warning(QStringLiteral("Old uploads not cleaned up: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace

// Each upload does a linear search over athletes by id, so with duplicate ids the first athlete
// wins. Example: uploads A (athlete 1, 10:00), B (athlete 9, 11:00) and C (athlete 2, 12:00) with
// athletes 1 and 2 give C, then A.
QList<Upload> processedUploads(const QList<Upload>& uploads, const QList<Athlete>& athletes)
{
    QList<Upload> kept;
    for (const Upload& upload : uploads) {
        const auto athlete = std::find_if(athletes.cbegin(), athletes.cend(),
                                          [&](const Athlete& a) { return a.id == upload.athleteId; });
        if (athlete != athletes.cend())
            kept << upload.withAthlete(*athlete);
    }
    // The stable sort keeps input order among uploads with the same millisecond timestamp, and ">"
    // puts later times first.
    std::stable_sort(kept.begin(), kept.end(), [](const Upload& a, const Upload& b) {
        return a.uploadDateTime.toMSecsSinceEpoch() > b.uploadDateTime.toMSecsSinceEpoch();
    });
    return kept;
}

// services_ is declared before follower_, so it is built first. This order matters because the
// follower takes references into services_. The follower is a Qt child of this holder and is
// deleted with it.
MainCubit::MainCubit(Services services, QObject* parent)
    : Cubit(MainState::initial(), parent), services_(std::move(services)),
      follower_(new AssignmentsFollower(services_.firebaseStore, services_.syncAssignments, services_.localStore,
                                        services_.messenger, this))
{
    // At once after each cloud list, also for an empty one, which the store does not report.
    connect(follower_, &AssignmentsFollower::listHandled, this, [this](const QList<Assignment>& assignments) {
        // Nothing is emitted once the cubit is closed, even if the follower still delivers a list.
        if (!isClosed())
            emit assignmentsReplaced(assignments);
    });
}

// Defined here, where OnlineStatusStream is a complete type, because the unique_ptr member cannot
// be destroyed where the header only forward-declares it.
MainCubit::~MainCubit() = default;

bool MainCubit::isFollowingCloudAssignments() const
{
    return follower_->isFollowing();
}

QCoro::Task<> MainCubit::pageStarted()
{
    QPointer self(this);
    const bool canGoOn = co_await refresh();
    // Stops on a destroyed cubit, missing credentials or a closed page. A token step that failed
    // still returns true, so the follow-up work starts anyway.
    if (!self || !canGoOn || isClosed())
        co_return;
    spawn(refreshAthletes());
    // Example: last refresh Monday 09:00 plus two days is Wednesday 09:00. At Wednesday 10:00 that
    // is already past, so the activity types are fetched.
    if (isBeforeNow(plusDays(services_.localStore.lastRefreshActivities(), staleAfterDays), services_.clock))
        spawn(silentRefreshActivities());
    // Kept in a member, so the stream and its connection live until close or destruction.
    onlineSubscription_ = services_.onlineService.statusChanged();
    connect(onlineSubscription_.get(), &OnlineStatusStream::status, this, &MainCubit::onOnlineStatus);
    listenToCloudAssignmentChanges();
    showCloudAssignmentsDialogIfNeeded();
    spawn(deleteOldUploadsQuietly(services_.deleteOldUploads));
}

QCoro::Task<bool> MainCubit::refresh()
{
    QPointer self(this);
    // InProgress is emitted first, so the page shows progress during the token step.
    safeEmit(state().withRefreshState(RefreshStates::InProgress{}));
    const std::optional<UserCredentials> credentials = services_.localStore.getUserCredentials();
    if (!credentials) {
        // Not while the route that builds this page is still being set up: after this turn.
        mainCubitLog.warning(QStringLiteral("No stored credentials: back to the log-in screen"));
        // The cubit is the context object, so the queued call is dropped if the cubit is destroyed
        // before it runs.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isClosed())
                    services_.navigator.moveToLogIn();
            },
            Qt::QueuedConnection);
        co_return false;
    }
    mainCubitLog.info(QStringLiteral("Credentials: ") + credentials->toString());
    // Success is the default when the token is still fresh enough, and then no network call is
    // made.
    RefreshState result = RefreshStates::Success{};
    if (isBeforeNow(plusDays(credentials->accessTokenExpiration, staleAfterDays), services_.clock)) {
        result = co_await refreshToken();
        // The cubit may be gone after the await, and then nothing is emitted.
        if (!self)
            co_return false;
    }
    // Error results are emitted here too, and the page's error panel shows them.
    safeEmit(state().withRefreshState(result));
    co_return true;
}

QCoro::Task<RefreshState> MainCubit::refreshToken()
{
    QPointer self(this);
    // Reads the credentials again rather than taking them from refresh, because this method is
    // public and callable on its own.
    const std::optional<UserCredentials> credentials = services_.localStore.getUserCredentials();
    if (!credentials)
        co_return RefreshStates::Error{AppTexts::genericErrorMsg(), std::nullopt};
    const UserCredentialsResult result = co_await services_.remoteDataStore.refreshToken(*credentials);
    if (!self)
        co_return RefreshStates::Error{AppTexts::genericErrorMsg(), std::nullopt};
    using Case = RemoteResultCase::UserCredentialsRemote;
    co_return std::visit(
        Overloaded{
            [&](const RemoteResultCase::SignedIn<Case>& success) -> RefreshState {
                mainCubitLog.info(QStringLiteral("New credentials: ") + success.userCredentials.toString());
                try {
                    services_.localStore.saveUserCredentials(success.userCredentials);
                } catch (const std::runtime_error& error) {
                    // The page's error panel shows it, with Retry.
                    mainCubitLog.warning(QStringLiteral("New credentials not stored: ") +
                                         QString::fromUtf8(error.what()));
                    return RefreshStates::Error{AppTexts::genericErrorMsg(), QString::fromUtf8(error.what())};
                }
                return RefreshStates::Success{};
            },
            [](const RemoteResultCase::NoInternet<Case>&) -> RefreshState {
                // Unlike the athlete and activity fetches, no internet during the token step
                // becomes an Error state, with the limited-functionality text as details.
                return RefreshStates::Error{AppTexts::noInternetMsg(), AppTexts::limitedFunctionalityDesktop()};
            },
            [](const RemoteResultCase::Failure<Case>& failure) -> RefreshState {
                // Uses the server's message when there is one, or else the generic one; the
                // details are passed on unchanged.
                return RefreshStates::Error{failure.errorMsg.value_or(AppTexts::genericErrorMsg()),
                                            failure.errorDetails};
            },
        },
        result);
}

QCoro::Task<> MainCubit::refreshAthletes()
{
    QPointer self(this);
    const AthletesResult result = co_await services_.remoteDataStore.getAthletes();
    // A closed page belongs to a user who may have signed out meanwhile: store nothing.
    if (!self || isClosed())
        co_return;
    using Case = RemoteResultCase::AthletesRemote;
    // A failed save is reported through EnvironmentFailure after the signal has already gone out.
    // No internet is left silent, and any other failure shows a snack bar.
    std::visit(Overloaded{
                   [&](const RemoteResultCase::Athletes& success) {
                       emit athletesUpdated(success.athletes);
                       EnvironmentFailure::showIfFailed(services_.messenger, mainCubitLog,
                                                        QStringLiteral("Athletes not stored"),
                                                        [&] { services_.localStore.saveAthletes(success.athletes); });
                   },
                   [](const RemoteResultCase::NoInternet<Case>&) {},
                   [&](const RemoteResultCase::Failure<Case>& failure) {
                       showFetchError(failure.errorMsg, failure.errorDetails);
                   },
               },
               result);
}

QCoro::Task<> MainCubit::silentRefreshActivities()
{
    QPointer self(this);
    const ActivitiesResult result = co_await services_.remoteDataStore.getActivities();
    if (!self || isClosed())
        co_return;
    using Case = RemoteResultCase::ActivitiesRemote;
    std::visit(Overloaded{
                   [&](const RemoteResultCase::Activities& success) {
                       EnvironmentFailure::showIfFailed(
                           services_.messenger, mainCubitLog, QStringLiteral("Activity types not stored"), [&] {
                               // If saveActivities throws, the next line is skipped and the
                               // last-refresh date stays old, so the next start fetches again.
                               services_.localStore.saveActivities(success.activities);
                               services_.localStore.saveLastRefreshActivities(services_.clock.now());
                           });
                   },
                   [](const RemoteResultCase::NoInternet<Case>&) {},
                   [&](const RemoteResultCase::Failure<Case>& failure) {
                       showFetchError(failure.errorMsg, failure.errorDetails);
                   },
               },
               result);
}

void MainCubit::showFetchError(const std::optional<QString>& message, const QString& details)
{
    // With no message, the generic error text is shown together with the given details.
    services_.messenger.showErrorSnackBar(message.value_or(AppTexts::genericErrorMsg()), details);
}

void MainCubit::retryRequested()
{
    // The QPointer is a parameter, not a capture: the lambda object is a temporary, but the
    // coroutine frame keeps copies of its parameters. Only the token step reruns; the rest of
    // pageStarted does not.
    spawn([](QPointer<MainCubit> self) -> QCoro::Task<> {
        if (self)
            co_await self->refresh();
    }(this));
}

void MainCubit::onOnlineStatus(const OnlineStatus& status)
{
    mainCubitLog.fine(QStringLiteral("Online update: isInternetConnected: ") +
                      (status.isConnected ? QStringLiteral("true") : QStringLiteral("false")));
    safeEmit(state().withInternetConnected(status.isConnected));
    // When the connection comes back, failed uploads and pending assignment changes are retried.
    // When it is lost, the offline snack bar is shown.
    if (status.isConnected) {
        retryPendingUploads();
        services_.syncAssignments.pushPending();
    } else
        services_.messenger.showErrorSnackBar(AppTexts::noInternetMsg(), AppTexts::limitedFunctionalityDesktop());
}

void MainCubit::retryPendingUploads()
{
    // Going through processedUploads drops uploads whose athlete is not stored, so those are never
    // retried here.
    const QList<Upload> uploads =
        processedUploads(services_.localStore.getUploads(), services_.localStore.getAthletes());
    for (const Upload& upload : uploads) {
        // Only uploads in the error status are retried, each as its own task that is not awaited.
        if (upload.status == UploadStatus::error)
            spawn(services_.uploadFile.call(upload));
    }
}

void MainCubit::tabChangeRequested(int index)
{
    // An index outside the tab list is ignored. For example, with three tabs an index of 3 or -1
    // changes nothing.
    if (index < 0 || index >= MainTab::tabs.size())
        return;
    safeEmit(state().withCurrentTab(MainTab::tabs[index]));
}

void MainCubit::helpRequested()
{
    // Opens the support page; the launcher's answer is ignored.
    spawn(openIgnoringAnswer(services_.launcher, services_.supportPageUrl));
}

void MainCubit::customLogoUpdated()
{
    emit customLogoChanged();
}

void MainCubit::appResumed()
{
    if (isClosed())
        return;
    // On resume only the athletes are fetched again, not the token or the activity types.
    spawn(refreshAthletes());
    listenToCloudAssignmentChanges();
    showCloudAssignmentsDialogIfNeeded();
}

void MainCubit::appPaused()
{
    follower_->stop();
}

void MainCubit::close()
{
    // The subscription is dropped first, so no online status reaches a cubit that is closing. Then
    // the follower is stopped, and the base close runs last.
    onlineSubscription_.reset();
    follower_->stop();
    Cubit::close();
}

void MainCubit::listenToCloudAssignmentChanges()
{
    // With no stored user, for example after signing out, following stops instead of starting.
    const std::optional<User> user = services_.localStore.getUser();
    if (user)
        follower_->start(*user);
    else
        follower_->stop();
}

void MainCubit::showCloudAssignmentsDialogIfNeeded()
{
    if (services_.localStore.shownCloudAssignments())
        return;
    // The shown flag is saved right after this call, whatever the answer to the dialog. If the
    // save fails, it is reported, and the notice comes back at the next check.
    services_.navigator.showPlainDialog(services_.cloudAssignmentsDialog, true);
    EnvironmentFailure::showIfFailed(services_.messenger, mainCubitLog, QStringLiteral("Notice not marked as shown"),
                                     [this] { services_.localStore.saveShownCloudAssignments(); });
}
