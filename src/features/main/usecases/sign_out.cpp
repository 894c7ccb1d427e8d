/*
 * Clears the signed-in state in the local store, then the crash reporter's user id, and returns
 * only after the flush; if signedOut throws, the crash id stays set.
 */
#include "features/main/usecases/sign_out.h"

#include "features/main/data/local/local_store.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/logger.h"

SignOut::SignOut(LocalStore& localStore, CrashService& crashService)
    : localStore_(localStore), crashService_(crashService)
{
}

QCoro::Task<> SignOut::call()
{
    Logger("SignOut").info(QStringLiteral("Signing out..."));
    localStore_.signedOut();
    crashService_.setUserId(std::nullopt);
    co_await localStore_.flushed(); // signed out once it is on disk
}
