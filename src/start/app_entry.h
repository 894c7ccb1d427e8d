#pragma once

#include "services/generic/clock.h"
#include "start/service_registry.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <exception>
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

    // Starts without waiting. An error that escapes start-up is shown in a message window; once
    // the user closes it the error goes to the crash hooks and the process ends with a non-zero
    // status. The UI is then never started.
    void start();
    ServiceRegistry& registry() { return registry_; }

    // Object name of the message window of a failed start-up.
    static constexpr const char* failureWindowName = "startUpFailure";

private:
    QCoro::Task<> run();
    void showFailure(std::exception_ptr error);
    // While a firmware update runs, closing the main window (and so quitting) asks first.
    void guardClosing();
    QMainWindow& mainWindow_;
    SystemClock clock_;
    ServiceRegistry registry_;
    QPointer<MainApp> mainApp_;
};
