#pragma once

#include "services/generic/clock.h"
#include "start/service_registry.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>

class MainApp;
class QMainWindow;

// The entry point of the app library: runs the start-up sequence inside the host's main window
// and then shows the root of the UI. Owns the registry for the life of the process.
class AppEntry final
{
public:
    explicit AppEntry(QMainWindow& mainWindow);
    ~AppEntry();

    // Starts without waiting. An error that escapes start-up goes to the start-up failure window
    // (StartUpFailureWindow); the UI is then never started.
    void start();
    ServiceRegistry& registry() { return registry_; }

private:
    QCoro::Task<> run();
    // While a firmware update runs, closing the main window (and so quitting) asks first.
    void guardClosing();
    QMainWindow& mainWindow_;
    SystemClock clock_;
    ServiceRegistry registry_;
    QPointer<MainApp> mainApp_;
};
