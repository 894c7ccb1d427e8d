/*
 * Keeps, for each route name, a list of pages to tell when that route is covered or shown again; a
 * push or a pop notifies only the subscribers of the route below.
 */
#include "app/route_observer.h"

void RouteObserver::subscribe(RouteAware& subscriber, const QString& routeName)
{
    QList<RouteAware*>& subscribers = subscribers_[routeName];
    // Subscribing the same page twice to one route adds it once, so it is told once.
    if (!subscribers.contains(&subscriber))
        subscribers.append(&subscriber);
}

void RouteObserver::unsubscribe(RouteAware& subscriber)
{
    for (QList<RouteAware*>& subscribers : subscribers_)
        subscribers.removeAll(&subscriber);
}

void RouteObserver::didPush(const QString&, const QString& previousRoute)
{
    // A copy: a subscriber may unsubscribe while it is told.
    const QList<RouteAware*> subscribers = subscribers_.value(previousRoute);
    for (RouteAware* subscriber : subscribers)
        subscriber->didPushNext();
}

void RouteObserver::didPop(const QString&, const QString& previousRoute)
{
    const QList<RouteAware*> subscribers = subscribers_.value(previousRoute);
    for (RouteAware* subscriber : subscribers)
        subscriber->didPopNext();
}
