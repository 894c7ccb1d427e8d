#include "start/app_entry.h"

#include "app/main_app.h"
#include "services/generic/crash/crash_rules.h"
#include "services/generic/crash/error_hooks.h"
#include "services/generic/crash/spawn.h"
#include "start/main_utils.h"
#include "start/register_instances.h"

#include <QCoreApplication>
#include <QMainWindow>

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
        const std::exception_ptr error = std::current_exception();
        std::fprintf(stderr, "Start-up failed: %s\n", CrashRules::describe(error).toUtf8().constData());
        // The crash rules may spare an error; a process without its UI must end all the same.
        ErrorHooks::handleAppError(error);
        QCoreApplication::exit(1);
        co_return;
    }
    mainApp_ = new MainApp(registry_, &mainWindow_);
    mainWindow_.setCentralWidget(mainApp_);
}
