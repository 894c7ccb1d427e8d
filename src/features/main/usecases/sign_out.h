#pragma once

#include "features/main/data/remote/sign_out_hook.h"

class CrashService;
class LocalStore;

// Ends the signed-in state locally: the account, athletes and activity types go, the user's
// assignments, uploads, current activity and auto-run action stay under the user's keys. Returns
// once that is on disk. UI thread; owned by the service registry.
class SignOut final : public SignOutHook
{
public:
    SignOut(LocalStore& localStore, CrashService& crashService);
    QCoro::Task<> call() override;

private:
    LocalStore& localStore_;
    CrashService& crashService_;
};
