#pragma once

#include <QCoro/QCoroTask>

class ServiceRegistry;

// The start-up steps after the registry stands: orientation, main window and self-updater.
QCoro::Task<> initMainUtils(ServiceRegistry& registry);
