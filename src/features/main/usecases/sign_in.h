#pragma once

#include "features/main/usecases/sign_in_result.h"

#include <QCoro/QCoroTask>

class AppMessenger;
class Clock;
class CrashService;
class LocalStore;
class RemoteDataStore;
class SyncAssignments;

// Signs a user in and prepares their local data: credentials, user and athletes, the activity
// types with a current one, the athletes with tags, the crash reporter's user id and the
// assignments in step with the cloud. Never throws for a refused or failed request, nor for a
// local store that cannot keep the account or the merged assignments (a failure with the
// generic message, not signed in).
// UI thread; owned by the service registry.
class SignIn final
{
public:
    SignIn(LocalStore& localStore, RemoteDataStore& remoteDataStore, CrashService& crashService,
           AppMessenger& messenger, SyncAssignments& syncAssignments, Clock& clock);

    QCoro::Task<SignInResult> call(QString email, QString password);

private:
    // A failure unless the activity types are stored and a current one exists.
    QCoro::Task<std::optional<SignInResultCase::Failure>> refreshActivities();
    QCoro::Task<QList<Athlete>> refreshAthletes(QList<Athlete> fallback);
    // Drops what was kept of an account that could not be kept whole.
    void forgetAccount(const QString& reason);

    LocalStore& localStore_;
    RemoteDataStore& remoteDataStore_;
    CrashService& crashService_;
    AppMessenger& messenger_;
    SyncAssignments& syncAssignments_;
    Clock& clock_;
};
