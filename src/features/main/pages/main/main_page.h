#pragma once

#include "features/main/pages/main/main_state.h"

#include <QWidget>

#include <optional>

class AppLifecycleListener;
class GenericRefreshContainer;
class MainCubit;
class MainNavigationRail;
class QStackedWidget;

// The screen of the main route: while the token step runs a spinner, on failure the error panel
// with Retry, else the navigation rail beside the selected tab. The three tab pages are all kept,
// so each keeps its state while another is shown. Tells MainCubit when the app turns inactive
// and active again. UI thread; owned by the navigator.
class MainPage final : public QWidget
{
    Q_OBJECT
public:
    // `tabs` are the pages of the rail's destinations, in the order of MainTab::tabs.
    MainPage(MainCubit& cubit, const QList<QWidget*>& tabs, QWidget* parent = nullptr);

    MainNavigationRail* rail() const { return rail_; }
    QStackedWidget* tabs() const { return tabs_; }
    GenericRefreshContainer* refreshContainer() const { return container_; }
    AppLifecycleListener* lifecycle() const { return lifecycle_; }

private:
    void render();
    QWidget* contentRow();

    MainCubit& cubit_;
    QWidget* row_;
    MainNavigationRail* rail_;
    QStackedWidget* tabs_;
    GenericRefreshContainer* container_;
    AppLifecycleListener* lifecycle_;
    std::optional<MainState> rendered_;
};
