#pragma once

#include "start/app_entry.h"

#include "app/main_app.h"
#include "app/navigator_view.h"
#include "start/service_registry.h"
#include "support/wait_until.h"

#include <QMainWindow>

#include <gtest/gtest.h>

// One start of the whole app in a window of its own, up to the start-up screen's route decision.
// Stopping it (destroying it) ends the run; the next one in the same test is the app's next start.
struct WholeAppStart {
    WholeAppStart()
    {
        entry.start();
        EXPECT_TRUE(waitUntil([&] { return mainApp() && routes() != QStringList{MainApp::splashRouteName}; }));
    }
    MainApp* mainApp() const { return qobject_cast<MainApp*>(window.centralWidget()); }
    QStringList routes() const { return mainApp()->navigator()->routeNames(); }
    QWidget* currentPage() const { return mainApp()->navigator()->currentPage(); }
    template <typename T> T& get() { return entry.registry().get<T>(); }

    QMainWindow window;
    AppEntry entry{window};
};
