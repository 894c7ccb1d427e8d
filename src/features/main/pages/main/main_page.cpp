/*
 * Builds the main route's screen and keeps it in step with MainCubit. The constructor puts the
 * navigation rail beside a stacked widget of the tab pages, hands that row to a refresh container,
 * and wires rail taps, app pause and resume, and cubit state changes. render compares each new
 * state with the last one drawn and skips equal states. It re-renders the refresh container only
 * when the refresh state differs, while the rail and stack are always set to the current tab.
 */
#include "features/main/pages/main/main_page.h"

#include "app/app_colors.h"
#include "app/app_lifecycle_listener.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_scaffold.h"
#include "features/main/pages/main/main_cubit.h"
#include "features/main/pages/main/main_navigation_rail.h"
#include "services/generic/logger.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{
const Logger mainPageLog(QStringLiteral("MainPage"));
} // namespace

MainPage::MainPage(MainCubit& cubit, const QList<QWidget*>& tabs, QWidget* parent)
    : QWidget(parent), cubit_(cubit), row_(new QWidget(this)), rail_(new MainNavigationRail(row_)),
      tabs_(new QStackedWidget(row_)), lifecycle_(new AppLifecycleListener(this))
{
    // Stays hidden until the refresh container first asks for content; contentRow then moves the
    // row into a frame and shows it.
    row_->hide();
    auto* line = new QHBoxLayout(row_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(rail_);
    // Stretch factor 1 gives the tab stack all the width the rail does not take.
    line->addWidget(tabs_, 1);
    for (QWidget* tab : tabs)
        tabs_->addWidget(tab);

    // The first callback builds the content shown on success; the second forwards the error
    // panel's Retry to the cubit.
    container_ = RefreshContainer::create([this] { return contentRow(); }, [this] { cubit_.retryRequested(); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PlainScaffold(nullptr, container_, QColor::fromRgba(AppColors::pageBackground), this));

    connect(rail_, &MainNavigationRail::destinationSelected, this,
            [this](int index) { cubit_.tabChangeRequested(index); });
    connect(rail_, &MainNavigationRail::helpTapped, this, [this] { cubit_.helpRequested(); });
    connect(&cubit_, &CubitBase::stateChanged, this, &MainPage::render);
    connect(lifecycle_, &AppLifecycleListener::resumed, this, [this] {
        mainPageLog.fine(QStringLiteral("app resumed"));
        cubit_.appResumed();
    });
    connect(lifecycle_, &AppLifecycleListener::paused, this, [this] {
        mainPageLog.fine(QStringLiteral("app paused"));
        cubit_.appPaused();
    });
    // Draws the cubit's current state at once instead of waiting for the next stateChanged.
    render();
}

// The refresh container builds its content anew after every success; the row with the tabs moves
// into each new frame, so the tab pages live on.
QWidget* MainPage::contentRow()
{
    auto* frame = new QWidget();
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // addWidget takes row_ away from its previous parent, so the same rail and tab pages are
    // reused in every new frame.
    layout->addWidget(row_);
    row_->show();
    return frame;
}

void MainPage::render()
{
    const MainState& state = cubit_.state();
    // rendered_ is empty only before the first render, so the first call always draws.
    if (rendered_ == state)
        return;
    mainPageLog.info(QStringLiteral("rebuild state=") + state.toString());
    if (!rendered_ || rendered_->refreshState != state.refreshState)
        container_->render(state.refreshState);
    // The rail and the stack share one index, which holds because the tab pages arrive in
    // MainTab::tabs order.
    rail_->setSelected(state.currentTab.index);
    tabs_->setCurrentIndex(state.currentTab.index);
    rendered_ = state;
}
