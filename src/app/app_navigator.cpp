/*
 * Turns named screen changes and dialog requests into calls on the attached NavigatorHost. Every
 * method reaches the host through host(), which throws std::logic_error while nothing is attached.
 * The replace methods clear the stack to one route, while goToDev and goToAssignAthlete push a
 * route onto it.
 */
#include "app/app_navigator.h"

#include <stdexcept>

// Clears the host only if it matches. A late detach from a replaced root does not drop the host
// that is attached now.
void AppNavigator::detach(NavigatorHost* host)
{
    if (host_ == host)
        host_ = nullptr;
}

NavigatorHost& AppNavigator::host() const
{
    if (!host_)
        throw std::logic_error("AppNavigator used before the root of the UI exists");
    return *host_;
}

QWidget* AppNavigator::context() const
{
    return host().context();
}

void AppNavigator::moveToLogIn()
{
    host().replaceAll(QString::fromLatin1(RouteNames::logIn), {});
}

void AppNavigator::moveToOnboarding()
{
    host().replaceAll(QString::fromLatin1(RouteNames::onboarding), {});
}

void AppNavigator::moveToMain()
{
    host().replaceAll(QString::fromLatin1(RouteNames::main), {});
}

void AppNavigator::goToDev()
{
    host().push(QString::fromLatin1(RouteNames::dev), {});
}

void AppNavigator::pop()
{
    host().pop();
}

void AppNavigator::showPlainDialog(WidgetBuilder dialog, bool usePostFrameCallback)
{
    // host() is checked before any deferral, so a missing host throws at the call and not later
    // inside the frame callback.
    NavigatorHost& target = host();
    if (!usePostFrameCallback) {
        target.showDialog(std::move(dialog));
        return;
    }
    // The deferred callback calls host() again when it runs. It uses whichever host is attached at
    // that moment, and it throws if the host was detached in between. The builder is moved into
    // the callback, so the caller keeps no copy.
    target.afterCurrentFrame([this, dialog = std::move(dialog)]() mutable { host().showDialog(std::move(dialog)); });
}

QWidget* AppNavigator::showSureDialog(const QString& message, std::function<void()> yesAction)
{
    // Returns whatever the host returns, including null from a host without screens.
    return host().showSureDialog(message, std::move(yesAction));
}

void AppNavigator::showSheet(WidgetBuilder content)
{
    host().showSheet(std::move(content));
}

void AppNavigator::showErrorDetails(const QString& message, const QString& details)
{
    host().showErrorDetails(message, details);
}
