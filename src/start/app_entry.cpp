#include "start/app_entry.h"

#include "app/app_navigator.h"
#include "app/main_app.h"
#include "services/custom/protocol_service.h"
#include "services/generic/crash/error_hooks.h"
#include "services/generic/crash/spawn.h"
#include "start/main_utils.h"
#include "start/main_window_close_guard.h"
#include "start/register_instances.h"
#include "start/start_up_failure.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>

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
        showFailure(std::current_exception());
        co_return;
    }
    guardClosing();
    mainApp_ = new MainApp(registry_, &mainWindow_);
    mainWindow_.setCentralWidget(mainApp_);
}

void AppEntry::showFailure(std::exception_ptr error)
{
    const StartUpFailure failure = StartUpFailure::from(error);
    std::fprintf(stderr, "Start-up failed: %s\n", failure.details.toUtf8().constData());
    // A user who started the app from the desktop menu sees no terminal: the window is all they
    // get. The half-built main window goes away, and closing the message ends the process.
    QApplication::setQuitOnLastWindowClosed(false);
    mainWindow_.hide();
    auto* window = new QMessageBox(QMessageBox::Critical, failure.title, failure.message, QMessageBox::Close);
    window->setObjectName(QString::fromLatin1(failureWindowName));
    window->setDetailedText(failure.details);
    window->setDefaultButton(QMessageBox::Close);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QMessageBox::finished, window, [error] {
        ErrorHooks::handleAppError(error);
        // The crash rules may spare an error; a process without its UI must end all the same.
        QCoreApplication::exit(1);
    });
    window->show();
}

void AppEntry::guardClosing()
{
    ServiceRegistry& registry = registry_;
    new MainWindowCloseGuard(
        mainWindow_, [&registry] { return registry.get<ProtocolService>().isUpdatingFirmware(); },
        [&registry](const QString& message, std::function<void()> yesAction) {
            registry.get<AppNavigator>().showSureDialog(message, std::move(yesAction));
        });
}
