/*
 * Fakes navigation with a route stack and a parallel argument list, appending each navigation call
 * to log in call order. Dialogs and error details are only stored, and deferred actions wait until
 * runFrame() runs them.
 */
#include "support/recording_navigator_host.h"

void RecordingNavigatorHost::replaceAll(const QString& routeName, std::any arguments)
{
    log << QStringLiteral("replaceAll:") + routeName;
    // Leaves exactly one route and one argument.
    routes = {routeName};
    routeArguments = {std::move(arguments)};
}

void RecordingNavigatorHost::push(const QString& routeName, std::any arguments)
{
    log << QStringLiteral("push:") + routeName;
    routes << routeName;
    routeArguments << std::move(arguments);
}

void RecordingNavigatorHost::pop()
{
    log << QStringLiteral("pop");
    // Popping an empty stack is still logged but changes nothing.
    if (!routes.isEmpty()) {
        routes.removeLast();
        routeArguments.removeLast();
    }
}

QWidget* RecordingNavigatorHost::showSureDialog(const QString& message, std::function<void()> yesAction)
{
    sureDialogs.push_back({message, std::move(yesAction)});
    return nullptr;
}

void RecordingNavigatorHost::showErrorDetails(const QString& message, const QString& details)
{
    errorDetails.push_back({message, details});
}

void RecordingNavigatorHost::afterCurrentFrame(std::function<void()> action)
{
    pendingFrameActions.push_back(std::move(action));
}

void RecordingNavigatorHost::runFrame()
{
    // Moving the list out first sends actions queued while these run to the next runFrame.
    auto actions = std::move(pendingFrameActions);
    pendingFrameActions.clear();
    for (auto& action : actions)
        action();
}
