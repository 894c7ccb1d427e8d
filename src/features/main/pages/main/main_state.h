#pragma once

#include "app/refresh_state.h"

#include <QList>
#include <QString>

// One destination of the main page's navigation rail, by its position.
struct MainTab {
    int index = 0;

    bool operator==(const MainTab&) const = default;
    QString toString() const;

    static const MainTab sensorsTab;
    static const MainTab uploadsTab;
    static const MainTab settingsTab;
    // The order of the rail and of the stacked tab contents.
    static const QList<MainTab> tabs;
};

// What the main page shows: the page-wide refresh state, the selected tab and whether the
// Internet was reachable at the last report.
struct MainState {
    RefreshState refreshState;
    MainTab currentTab;
    bool isInternetConnected = true;

    static MainState initial();

    MainState withRefreshState(RefreshState value) const;
    MainState withCurrentTab(MainTab value) const;
    MainState withInternetConnected(bool value) const;

    bool operator==(const MainState&) const = default;
    QString toString() const;
};
