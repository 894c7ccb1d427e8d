#pragma once

#include <QFont>
#include <QWidget>

#include <memory>

class AppDelegate;
class NavigatorView;
class ServiceRegistry;
class SnackBarHostView;
class StartUpServices;

// The root of the UI inside the main window: the navigator with the start-up screen as its first
// screen (whose fatal errors go to the start-up failure window) and the route table for every
// other, the snack-bar host below it, the app's theme on the window (and its font on the
// application) and the lifecycle notices. Attaches the navigator and the snack-bar host to the
// registry's AppNavigator and AppMessenger for as long as it lives. UI thread; owned by the main
// window.
class MainApp final : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* splashRouteName = "Splash";

    explicit MainApp(ServiceRegistry& registry, QWidget* parent = nullptr);
    // With the start-up screen's steps on `startUp` instead of the registry's services.
    MainApp(ServiceRegistry& registry, std::unique_ptr<StartUpServices> startUp, QWidget* parent = nullptr);
    ~MainApp() override;

    NavigatorView* navigator() const { return navigator_; }
    SnackBarHostView* snackBars() const { return snackBars_; }
    AppDelegate* delegate() const { return delegate_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSplash(std::unique_ptr<StartUpServices> startUp);
    void applyTheme();
    void frameBuilt();

    ServiceRegistry& registry_;
    const QFont previousFont_;
    NavigatorView* navigator_;
    AppDelegate* delegate_;
    SnackBarHostView* snackBars_;
};
