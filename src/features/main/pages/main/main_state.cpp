/*
 * Defines the three rail tabs by index, the initial main state, and with-helpers that each return
 * a changed copy and leave the original untouched.
 */
#include "features/main/pages/main/main_state.h"

#include "features/common/utils/text_form.h"

const MainTab MainTab::sensorsTab{0};
const MainTab MainTab::uploadsTab{1};
const MainTab MainTab::settingsTab{2};
// The order here is the order of the rail and of the stacked pages; each tab's index equals its
// position.
const QList<MainTab> MainTab::tabs{sensorsTab, uploadsTab, settingsTab};

QString MainTab::toString() const
{
    return TextForm::Builder(QStringLiteral("MainTab")).field("index", index).str();
}

MainState MainState::initial()
{
    // Starts refreshing, on the sensors tab, and treats the Internet as connected until told
    // otherwise.
    return {RefreshStates::InProgress{}, MainTab::sensorsTab, true};
}

MainState MainState::withRefreshState(RefreshState value) const
{
    MainState copy = *this;
    copy.refreshState = std::move(value);
    return copy;
}

MainState MainState::withCurrentTab(MainTab value) const
{
    MainState copy = *this;
    copy.currentTab = value;
    return copy;
}

MainState MainState::withInternetConnected(bool value) const
{
    MainState copy = *this;
    copy.isInternetConnected = value;
    return copy;
}

QString MainState::toString() const
{
    return TextForm::Builder(QStringLiteral("MainState"))
        .field("refreshState", ::toString(refreshState))
        .field("currentTab", currentTab)
        .field("isInternetConnected", isInternetConnected)
        .str();
}
