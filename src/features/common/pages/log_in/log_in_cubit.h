#pragma once

#include "features/common/pages/log_in/log_in_state.h"
#include "features/common/ui/generic/utils/cubit.h"

#include <QCoro/QCoroTask>

#include <optional>

class AppMessenger;
class AppNavigator;
class LauncherService;
class LocalStore;
class SignIn;

// The state holder of the log-in screen: keeps the typed e-mail address and password, signs in
// with them and moves on to the main page (or onboarding, not seen yet); failures are shown in an
// error snack bar and leave the fields as they are. UI thread; owned by its route.
class LogInCubit final : public Cubit<LogInState>
{
public:
    struct Services {
        AppNavigator& navigator;
        AppMessenger& messenger;
        SignIn& signIn;
        LocalStore& localStore;
        LauncherService& launcher;
        // The forgot-password page on the web host of the cloud service.
        QString forgotPasswordUrl;
    };

    explicit LogInCubit(Services services, QObject* parent = nullptr);

    // The page passes each field's text trimmed.
    void emailAddressChanged(const QString& text);
    void passwordChanged(const QString& text);
    // Run only when the form is submitted.
    static std::optional<QString> emailAddressValidator(const QString& text);
    static std::optional<QString> passwordValidator(const QString& text);

    // Signs in with the e-mail address in lower case.
    QCoro::Task<> logInRequested();
    void forgotPasswordRequested();

private:
    Services services_;
};
