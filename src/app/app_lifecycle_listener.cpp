/*
 * Connects to the running application's state changes and passes each one to handleState.
 * handleState remembers the last state and emits paused or resumed only on the transitions that
 * matter.
 */
#include "app/app_lifecycle_listener.h"

#include <QGuiApplication>

AppLifecycleListener::AppLifecycleListener(QObject* parent) : QObject(parent)
{
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppLifecycleListener::handleState);
}

void AppLifecycleListener::handleState(Qt::ApplicationState state)
{
    const std::optional<Qt::ApplicationState> previous = std::exchange(last_, state);
    // A repeated state emits nothing. For example, active followed by active again emits no second
    // resumed.
    if (previous == state)
        return;
    if (state == Qt::ApplicationActive)
        emit resumed();
    else if (state == Qt::ApplicationInactive && (!previous || previous == Qt::ApplicationActive))
        emit paused();
}
