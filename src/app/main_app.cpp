/*
 * Builds the root widget of the UI, a white container around the navigator with the snack-bar host
 * below it, and hands both views to the registry's AppNavigator and AppMessenger. It then shows
 * the splash page, which runs the start-up steps. The theme is applied once during construction.
 * On every later AppCubit state change the theme is applied again and the size is reported; each
 * resize reports the size too. The destructor restores the application font captured at
 * construction and detaches both views.
 */
#include "app/main_app.h"

#include "app/app_cubit.h"
#include "app/app_delegate.h"
#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_routes.h"
#include "app/app_theme_data.h"
#include "app/navigator_view.h"
#include "app/route_observer.h"
#include "app/snack_bar_host_view.h"
#include "features/common/pages/splash/registry_start_up_services.h"
#include "features/common/pages/splash/splash_cubit.h"
#include "features/common/pages/splash/splash_page.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/common/utils/text_form.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"
#include "start/service_registry.h"
#include "start/start_up_failure_window.h"

#include <QApplication>
#include <QVBoxLayout>

MainApp::MainApp(ServiceRegistry& registry, QWidget* parent)
    : MainApp(registry, std::make_unique<RegistryStartUpServices>(registry), parent)
{
}

// previousFont_ is read in the initializer list, before applyTheme runs in the body, so it holds
// the application font as it was before this widget; the destructor puts it back.
MainApp::MainApp(ServiceRegistry& registry, std::unique_ptr<StartUpServices> startUp, QWidget* parent)
    : QWidget(parent), registry_(registry), previousFont_(QApplication::font()), navigator_(new NavigatorView()),
      delegate_(nullptr), snackBars_(nullptr)
{
    setObjectName(QStringLiteral("mainApp"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PlainContainer::Settings white;
    white.colour = QColor(Qt::white);
    white.child = navigator_;
    auto* background = new PlainContainer(white, this);
    delegate_ = new AppDelegate(background, this);
    layout->addWidget(delegate_);
    // Below the screens: a bar takes room from them and covers none of their controls.
    snackBars_ = new SnackBarHostView(registry.clock(), *navigator_, this);
    layout->addWidget(snackBars_);

    // The observer is set and the route table filled before showSplash starts the cubit, so every
    // push reaches the observer, and no route the splash moves to is unknown (build throws on an
    // unknown name).
    navigator_->setObserver(&registry.get<RouteObserver>());
    installAppRoutes(*navigator_, registry);
    registry.get<AppNavigator>().attach(navigator_);
    registry.get<AppMessenger>().attach(snackBars_);

    auto& appCubit = registry.get<AppCubit>();
    connect(&appCubit, &CubitBase::stateChanged, this, [this] {
        applyTheme();
        frameBuilt();
    });
    applyTheme();
    showSplash(std::move(startUp));
}

MainApp::~MainApp()
{
    QApplication::setFont(previousFont_);
    registry_.get<AppNavigator>().detach(navigator_);
    registry_.get<AppMessenger>().detach(snackBars_);
}

void MainApp::showSplash(std::unique_ptr<StartUpServices> startUp)
{
    // The cubit goes through ownedByPage, so it becomes a child of the splash page and is closed
    // with it when a later replaceAll removes that page; a start-up error is shown over this
    // widget's window.
    auto* cubit = new SplashCubit({std::move(startUp), registry_.get<AppNavigator>(),
                                   [this](std::exception_ptr error) { StartUpFailureWindow::show(error, *window()); }});
    navigator_->setHome(QString::fromLatin1(splashRouteName), ownedByPage(new SplashPage(*cubit), {cubit}));
    spawn(cubit->appStarted());
}

void MainApp::applyTheme()
{
    // On the window, so that overlays and snack bars placed on it share the theme. The font in
    // pixels goes on the application too: menus are windows of their own, and the system's text
    // size must reach no text of the app (until the root ends).
    AppThemeData::apply(*window(), registry_.get<AppCubit>().state().appTheme);
    QApplication::setFont(AppThemeData::font());
}

void MainApp::frameBuilt()
{
    Logger("App").fine(QStringLiteral("Device size ") + TextForm::of(static_cast<double>(width())) +
                       QStringLiteral(" x ") + TextForm::of(static_cast<double>(height())));
    // Each call logs the current size at fine level and then tells AppCubit, so a resize and a
    // theme change both lead to scaleFactorUpdated.
    registry_.get<AppCubit>().scaleFactorUpdated();
}

void MainApp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    frameBuilt();
}
