/*
 * Signs in through the remote store, then fills the local store in order: account, activity types,
 * athletes, the crash reporter's user id, then assignments through SyncAssignments. No Internet
 * and a refused sign-in are returned before anything is stored. A failed activities refresh signs
 * out locally and returns its failure. A failed athletes refresh only shows a snack bar and keeps
 * the athletes from the sign-in answer. A store error, thrown or reported by the assignment sync,
 * drops the account and returns a generic failure.
 */
#include "features/main/usecases/sign_in.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "features/common/utils/overloaded.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/remote_data_store.h"
#include "features/main/usecases/sync_assignments.h"
#include "services/generic/clock.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/logger.h"

#include <stdexcept>

SignIn::SignIn(LocalStore& localStore, RemoteDataStore& remoteDataStore, CrashService& crashService,
               AppMessenger& messenger, SyncAssignments& syncAssignments, Clock& clock)
    : localStore_(localStore), remoteDataStore_(remoteDataStore), crashService_(crashService), messenger_(messenger),
      syncAssignments_(syncAssignments), clock_(clock)
{
}

QCoro::Task<SignInResult> SignIn::call(QString email, QString password)
{
    using namespace RemoteResultCase;
    const SignInRemoteResult signedIn = co_await remoteDataStore_.signIn(email, password);
    if (std::holds_alternative<NoInternet<SignInRemote>>(signedIn))
        co_return SignInResultCase::NoInternet{};
    if (const auto* failure = std::get_if<Failure<SignInRemote>>(&signedIn))
        co_return SignInResultCase::Failure{failure->errorMsg, failure->errorDetails};
    const auto& account = std::get<SignedIn<SignInRemote>>(signedIn);
    QList<Athlete> athletes;
    std::optional<QString> storeFailure;
    try {
        // The account is stored first because the refreshes and the assignment sync work on the
        // signed-in user; SyncAssignments::call returns at once with no stored user.
        localStore_.signedIn(account.userCredentials, account.user, account.athletes);
        if (std::optional<SignInResultCase::Failure> failure = co_await refreshActivities()) {
            // The account is already stored, so a failed refresh undoes it here; if signedOut
            // itself throws, the catch below turns that into a store failure and forgetAccount
            // tries again.
            localStore_.signedOut();
            co_return *failure;
        }
        // The athletes from the sign-in answer serve as the fallback, so a failed refresh still
        // returns the list stored by signedIn.
        athletes = co_await refreshAthletes(account.athletes);
        crashService_.setUserId(account.user.emailAddress);
        // The sync returns a store error as text instead of throwing; a failed cloud read or write
        // is shown by the sync itself and leaves this empty, so sign-in still succeeds.
        storeFailure = co_await syncAssignments_.call();
    } catch (const std::runtime_error& error) {
        storeFailure = QString::fromStdString(error.what());
    }
    if (storeFailure) {
        // A store that cannot keep the account or the merged assignments (a full disk, a keychain
        // that refuses): not signed in.
        forgetAccount(*storeFailure);
        co_return SignInResultCase::Failure{AppTexts::genericErrorMsg(), storeFailure};
    }
    co_return SignInResultCase::Success{account.user, athletes};
}

QCoro::Task<std::optional<SignInResultCase::Failure>> SignIn::refreshActivities()
{
    using namespace RemoteResultCase;
    const ActivitiesResult result = co_await remoteDataStore_.getActivities();
    co_return std::visit(
        Overloaded{
            [&](const Activities& success) -> std::optional<SignInResultCase::Failure> {
                // Without activity types no upload can be made (a current activity kept from an
                // earlier sign-in is no longer offered): an empty list fails the sign-in like a
                // failed request.
                if (success.activities.isEmpty())
                    return SignInResultCase::Failure{AppTexts::genericErrorMsg(),
                                                     QStringLiteral("The service returned no activity types.")};
                // A current activity that is already stored is kept even when the new list lacks
                // it; only an empty slot takes the first activity.
                localStore_.saveActivities(success.activities);
                if (!localStore_.currentActivity())
                    localStore_.saveCurrentActivity(success.activities.first());
                localStore_.saveLastRefreshActivities(clock_.now());
                return std::nullopt;
            },
            [](const NoInternet<ActivitiesRemote>&) -> std::optional<SignInResultCase::Failure> {
                // Unlike the first request, no Internet here becomes a Failure, so the caller
                // signs out the account it has already stored.
                return SignInResultCase::Failure{AppTexts::noInternetMsg(), AppTexts::limitedFunctionalityDesktop()};
            },
            [](const Failure<ActivitiesRemote>& failure) -> std::optional<SignInResultCase::Failure> {
                return SignInResultCase::Failure{failure.errorMsg, failure.errorDetails};
            },
        },
        result);
}

QCoro::Task<QList<Athlete>> SignIn::refreshAthletes(QList<Athlete> fallback)
{
    using namespace RemoteResultCase;
    const AthletesResult result = co_await remoteDataStore_.getAthletes();
    co_return std::visit(Overloaded{
                             [&](const Athletes& success) {
                                 localStore_.saveAthletes(success.athletes);
                                 return success.athletes;
                             },
                             [&](const NoInternet<AthletesRemote>&) {
                                 messenger_.showErrorSnackBar(AppTexts::noInternetMsg(),
                                                              AppTexts::limitedFunctionalityDesktop());
                                 return fallback;
                             },
                             [&](const Failure<AthletesRemote>& failure) {
                                 // A missing message falls back to the generic one; sign-in goes
                                 // on with the fallback list.
                                 messenger_.showErrorSnackBar(failure.errorMsg.value_or(AppTexts::genericErrorMsg()),
                                                              failure.errorDetails);
                                 return fallback;
                             },
                         },
                         result);
}

void SignIn::forgetAccount(const QString& reason)
{
    // The crash reporter's id is cleared before the local sign-out. A second store error is only
    // logged, so the caller still returns the first reason.
    const Logger log(QStringLiteral("SignIn"));
    log.warning(QStringLiteral("Failed to keep the signed-in account: ") + reason);
    crashService_.setUserId(std::nullopt);
    try {
        localStore_.signedOut();
    } catch (const std::runtime_error& error) {
        log.warning(QStringLiteral("Failed to forget the account again: ") + QString::fromStdString(error.what()));
    }
}
