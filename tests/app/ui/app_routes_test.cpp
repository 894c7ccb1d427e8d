#include "app/app_routes.h"

#include "app/route_arguments.h"
#include "app/route_names.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

TEST(AppRoutes, EveryNameIsKnownAndTheTableKeepsTheFixedOrder)
{
    const QStringList fixedOrder = {RouteNames::logIn, RouteNames::onboarding,    RouteNames::migrated,
                                    RouteNames::main,  RouteNames::assignAthlete, RouteNames::settings,
                                    RouteNames::dev};
    qsizetype previous = -1;
    for (const AppRoute& route : appRoutes()) {
        SCOPED_TRACE(route.name.toStdString());
        const qsizetype at = fixedOrder.indexOf(route.name);
        EXPECT_GE(at, 0) << "not a route name";
        EXPECT_GT(at, previous) << "out of order or twice";
        EXPECT_TRUE(route.build);
        previous = at;
    }
}

TEST(AppRoutes, ArgumentsMustHaveTheTypeOfTheRoute)
{
    struct Args {
        int sensor;
    };
    EXPECT_EQ(routeArguments<Args>(std::any(Args{7}), QStringLiteral("AssignAthlete")).sensor, 7);
    for (const std::any& wrong : {std::any(), std::any(7), std::any(QStringLiteral("S1"))}) {
        try {
            routeArguments<Args>(wrong, QStringLiteral("AssignAthlete"));
            ADD_FAILURE() << "accepted";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "Wrong arguments for route [AssignAthlete]");
        }
    }
}
