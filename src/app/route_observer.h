#pragma once

#include <QHash>
#include <QList>
#include <QString>

// A page that wants to know when another route covers it and when it shows again.
class RouteAware
{
public:
    virtual ~RouteAware() = default;
    virtual void didPushNext() {}
    virtual void didPopNext() {}
};

// Tells the subscribers of a route when a route is pushed over it and when the route above it is
// popped. The navigator of the main window reports to it; it starts without subscribers. A
// subscriber unsubscribes before it is destroyed. UI thread; owned by the service registry.
class RouteObserver final
{
public:
    void subscribe(RouteAware& subscriber, const QString& routeName);
    void unsubscribe(RouteAware& subscriber);

    // From the navigator: `routeName` was pushed over `previousRoute`, or popped off it.
    void didPush(const QString& routeName, const QString& previousRoute);
    void didPop(const QString& routeName, const QString& previousRoute);

private:
    QHash<QString, QList<RouteAware*>> subscribers_;
};
