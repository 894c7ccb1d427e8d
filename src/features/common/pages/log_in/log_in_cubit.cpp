/*
 * Holds the log-in form's state and drives sign-in. Field changes copy the state, change one field
 * and emit it. logInRequested shows the busy state, signs in with the lower-cased address, then
 * acts on the result. Success navigates and leaves the busy state set. No internet and failure
 * clear it and show an error snack bar scoped to the page. The forgot-password link is opened in
 * the background.
 */
#include "features/common/pages/log_in/log_in_cubit.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "features/common/utils/overloaded.h"
#include "features/common/utils/string_ext.h"
#include "features/common/utils/validators.h"
#include "features/main/data/local/local_store.h"
#include "features/main/usecases/sign_in.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/launcher_service.h"

#include <QPointer>

namespace
{
// The launcher's answer is of no use here.
QCoro::Task<> openIgnoringAnswer(LauncherService& launcher, QString url)
{
    // The launcher's result is awaited and dropped.
    co_await launcher.openExternalUrl(url);
}
} // namespace

LogInCubit::LogInCubit(Services services, QObject* parent) : Cubit(LogInState::initial(), parent), services_(services)
{
}

void LogInCubit::emailAddressChanged(const QString& text)
{
    // Copying the whole state keeps the other fields and flags as they were.
    LogInState next = state();
    next.currentEmailAddress = text;
    safeEmit(next);
}

void LogInCubit::passwordChanged(const QString& text)
{
    LogInState next = state();
    next.currentPassword = text;
    safeEmit(next);
}

std::optional<QString> LogInCubit::emailAddressValidator(const QString& text)
{
    // Blankness is checked first, so an empty field reports "required", not "invalid".
    if (isBlank(text))
        return AppTexts::required();
    // Trimmed here as well, so surrounding spaces never fail the format check.
    if (!Validators::isEmailValid(text.trimmed()))
        return AppTexts::invalidEmail();
    return std::nullopt;
}

std::optional<QString> LogInCubit::passwordValidator(const QString& text)
{
    if (isBlank(text))
        return AppTexts::required();
    return std::nullopt;
}

QCoro::Task<> LogInCubit::logInRequested()
{
    // Detects whether the cubit was destroyed while the sign-in was awaited.
    QPointer self(this);
    safeEmit(state().withActionInProgress(true));
    // Read from the state, which holds the trimmed text the page passed in.
    const QString email = state().currentEmailAddress.toLower();
    const QString password = state().currentPassword;
    const SignInResult result = co_await services_.signIn.call(email, password);
    // Past this point `this` is used, so a destroyed cubit must stop here.
    if (!self)
        co_return;
    std::visit(Overloaded{
                   [this](const SignInResultCase::Success&) {
                       // Stays busy: the screen is leaving.
                       if (services_.localStore.shownOnboarding())
                           services_.navigator.moveToMain();
                       else
                           services_.navigator.moveToOnboarding();
                   },
                   // A failed sign-in is over once the user signs in: its bar belongs to this page.
                   [this](const SignInResultCase::NoInternet&) {
                       // Busy is cleared before the bar is shown, so the form can be used again.
                       safeEmit(state().withActionInProgress(false));
                       services_.messenger.showErrorSnackBar(AppTexts::noInternetMsg(), std::nullopt,
                                                             SnackBarRequest::Scope::page);
                   },
                   [this](const SignInResultCase::Failure& failure) {
                       safeEmit(state().withActionInProgress(false));
                       // A refusal with a blank message would show an empty bar.
                       services_.messenger.showErrorSnackBar(isNotBlank(failure.errorMsg) ? *failure.errorMsg
                                                                                          : AppTexts::genericErrorMsg(),
                                                             failure.errorDetails, SnackBarRequest::Scope::page);
                   },
               },
               result);
}

void LogInCubit::forgotPasswordRequested()
{
    // spawn runs the open without awaiting it, so this method returns at once.
    spawn(openIgnoringAnswer(services_.launcher, services_.forgotPasswordUrl));
}
