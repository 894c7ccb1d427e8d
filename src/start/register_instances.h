#pragma once

#include "app/app_messenger.h"

#include <QCoro/QCoroTask>

class QWidget;
class ServiceRegistry;

// Fills the registry in its fixed order, creating each entry once and awaiting the
// initialisations that belong to start-up. Errors are not caught: start-up stops there.
QCoro::Task<> registerInstances(ServiceRegistry& registry, QWidget& mainWindow);

// The messenger's "DETAILS" through the registry's navigator, which is registered after it.
AppMessenger::ShowErrorDetails errorDetailsThrough(ServiceRegistry& registry);
