/*
 * Feeds each row's sequence of Qt application states to a new AppLifecycleListener and compares
 * the paused and resumed signals it emits, in order, with the row's expected notices.
 */
#include "app/app_lifecycle_listener.h"

#include "support/qt_printers.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(AppLifecycleListener, PausesOnlyWhenLeavingTheActiveStateAndResumesOnEveryReturn)
{
    using S = Qt::ApplicationState;
    struct Case {
        const char* name;
        QList<S> states;
        QStringList notices;
    } table[] = {
        {"inactive before any state", {Qt::ApplicationInactive}, {"paused"}},
        {"focus lost and regained",
         {Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationActive},
         {"resumed", "paused", "resumed"}},
        {"a repeated state",
         {Qt::ApplicationActive, Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationInactive},
         {"resumed", "paused"}},
        {"hidden and suspended tell nothing",
         {Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationSuspended},
         {"resumed", "paused"}},
        {"inactive coming back from hidden",
         {Qt::ApplicationHidden, Qt::ApplicationInactive, Qt::ApplicationActive},
         {"resumed"}},
        {"active straight from suspended", {Qt::ApplicationSuspended, Qt::ApplicationActive}, {"resumed"}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // A new listener for each row, so no row starts from the state the previous row left.
        AppLifecycleListener listener;
        QStringList notices;
        QObject::connect(&listener, &AppLifecycleListener::paused, &listener, [&] { notices << "paused"; });
        QObject::connect(&listener, &AppLifecycleListener::resumed, &listener, [&] { notices << "resumed"; });
        for (S state : c.states)
            listener.handleState(state);
        EXPECT_EQ(notices, c.notices);
    }
}
