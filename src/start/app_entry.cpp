/*
 * Owns the clock and the service registry and runs registration and the main start-up steps as a
 * coroutine. Only when both succeed does it guard closing and install MainApp as the main window's
 * central widget.
 */
#include "start/app_entry.h"

#include "app/app_navigator.h"
#include "app/main_app.h"
#include "services/custom/protocol_service.h"
#include "services/generic/crash/spawn.h"
#include "start/main_utils.h"
#include "start/main_window_close_guard.h"
#include "start/register_instances.h"
#include "start/start_up_failure_window.h"

#include <QMainWindow>

// clock_ is declared before registry_, so the clock exists before the registry is given it.
AppEntry::AppEntry(QMainWindow& mainWindow) : mainWindow_(mainWindow), registry_(clock_) {}

AppEntry::~AppEntry()
{
    // The screens hold services of the registry, which ends with this entry point.
    delete mainApp_.data();
}

void AppEntry::start()
{
    spawn(run());
}

QCoro::Task<> AppEntry::run()
{
    try {
        co_await registerInstances(registry_, mainWindow_);
        co_await initMainUtils(registry_);
    } catch (...) {
        StartUpFailureWindow::show(std::current_exception(), mainWindow_);
        co_return;
    }
    guardClosing();
    // mainApp_ is a QPointer. If the window has already destroyed the widget, the destructor
    // deletes null, which does nothing.
    mainApp_ = new MainApp(registry_, &mainWindow_);
    mainWindow_.setCentralWidget(mainApp_);
}

void AppEntry::guardClosing()
{
    ServiceRegistry& registry = registry_;
    new MainWindowCloseGuard(
        mainWindow_, [&registry] { return registry.get<ProtocolService>().isUpdatingFirmware(); },
        [&registry](const QString& message, std::function<void()> yesAction) {
            return registry.get<AppNavigator>().showSureDialog(message, std::move(yesAction));
        });
}
