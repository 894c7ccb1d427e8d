#pragma once

#include "app/navigator_view.h"

#include <QList>
#include <QString>

#include <any>
#include <functional>

class ServiceRegistry;

// One entry of the route table: a route name and what it builds from the registry and the
// arguments it was pushed with.
struct AppRoute {
    QString name;
    std::function<BuiltRoute(ServiceRegistry& registry, const std::any& arguments)> build;
};

// The route table: every screen the navigator shows by name, in the order the table tests them.
// The start-up screen is not in it (it is the navigator's first screen). A name that is not in
// the table fails with "Unknown route [" + name + "]".
QList<AppRoute> appRoutes();

// Adds every route of the table to `navigator`, built with `registry`.
void installAppRoutes(NavigatorView& navigator, ServiceRegistry& registry);
