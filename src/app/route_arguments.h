#pragma once

#include <QString>

#include <any>
#include <stdexcept>

// The arguments of a route that takes them. They must be of type Args: anything else is a
// programming error (std::logic_error naming the route).
template <typename Args> const Args& routeArguments(const std::any& arguments, const QString& routeName)
{
    if (const Args* typed = std::any_cast<Args>(&arguments))
        return *typed;
    throw std::logic_error(("Wrong arguments for route [" + routeName + "]").toStdString());
}
