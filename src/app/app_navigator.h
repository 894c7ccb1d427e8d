#pragma once

#include "app/navigator_host.h"
#include "app/route_names.h"

#include <QPointer>
#include <QString>

// Lets code without a screen of its own (state holders, use cases, interceptors) change screens
// and show dialogs and sheets. Registered before the UI exists; every call needs the host that
// the root of the UI attaches, and fails with std::logic_error before that. UI thread only.
class AppNavigator final
{
public:
    void attach(NavigatorHost* host) { host_ = host; }
    void detach(NavigatorHost* host);
    bool isAttached() const { return host_ != nullptr; }

    QWidget* context() const;

    // Each replaces the whole route stack with the one route.
    void moveToLogIn();
    void moveToOnboarding();
    void moveToMain();
    // Pushes the assign-athlete screen with its arguments on top of the stack.
    template <typename Args> void goToAssignAthlete(Args arguments)
    {
        host().push(QString::fromLatin1(RouteNames::assignAthlete), std::any(std::move(arguments)));
    }
    void goToDev();
    void pop();

    // With `usePostFrameCallback` the dialog is shown after the current frame and the call
    // returns at once (for requests made while a screen is being built).
    void showPlainDialog(WidgetBuilder dialog, bool usePostFrameCallback = false);
    // "No" only closes; "Yes" closes, then runs `yesAction`. Returns the dialog while it is open,
    // so a caller can tell whether it still is (none from a host without screens).
    QWidget* showSureDialog(const QString& message, std::function<void()> yesAction);
    void showSheet(WidgetBuilder content);
    void showErrorDetails(const QString& message, const QString& details);

private:
    NavigatorHost& host() const;
    NavigatorHost* host_ = nullptr;
};
