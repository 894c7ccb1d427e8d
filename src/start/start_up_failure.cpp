/*
 * Turns the exception that ended start-up into what the user is shown: a fixed title, the crash
 * rules' description as details, and a message chosen by the error's type.
 */
#include "start/start_up_failure.h"

#include "features/common/data/local/keychain.h"
#include "services/generic/crash/crash_rules.h"

namespace
{

bool isKeychainError(std::exception_ptr error)
{
    try {
        // Rethrowing is the way to test an exception_ptr's dynamic type; subclasses of
        // KeychainError also match.
        std::rethrow_exception(error);
    } catch (const KeychainError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

StartUpFailure StartUpFailure::from(std::exception_ptr error)
{
    StartUpFailure failure;
    failure.title = QStringLiteral("Tavrick Sync could not start");
    failure.details = CrashRules::describe(error);
    // Only a keychain failure gets the advice to start or unlock a secret-service provider; every
    // other error gets the generic "open it again" text.
    if (isKeychainError(error)) {
        failure.message = QStringLiteral(
            "Tavrick Sync keeps your sign-in safe in the system keychain, but could not open it. A Secret Service "
            "provider such as GNOME Keyring or KWallet must be running and unlocked. Start or unlock it, then "
            "open Tavrick Sync again.");
    } else {
        failure.message = QStringLiteral("Tavrick Sync could not start because of an unexpected error. Please open "
                                         "it again; if this keeps happening, contact support with the details.");
    }
    return failure;
}
