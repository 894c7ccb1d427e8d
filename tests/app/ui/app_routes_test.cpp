/*
 * Checks the route table's names and order, the type check on route arguments, and clicks through
 * the migration notice in a real NavigatorView over a registry holding an initialised local store.
 */
#include "app/app_routes.h"

#include "app/app_navigator.h"
#include "app/route_arguments.h"
#include "app/route_names.h"
#include "features/common/pages/migrated/migrated_page.h"
#include "features/common/pages/onboarding/onboarding_page.h"
#include "features/common/ui/generic/generic_plain_elevated_button.h"
#include "features/common/ui/generic/page_view.h"
#include "start/service_registry.h"
#include "support/fake_clock.h"
#include "support/local_store_harness.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(AppRoutes, EveryNameIsKnownAndTheTableKeepsTheFixedOrder)
{
    const QStringList fixedOrder = {RouteNames::logIn, RouteNames::onboarding,    RouteNames::migrated,
                                    RouteNames::main,  RouteNames::assignAthlete, RouteNames::settings,
                                    RouteNames::dev};
    // Starting at -1 lets the first route sit at index 0; strictly increasing positions mean each
    // name appears once, in fixedOrder's order, though a name may be absent.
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
    // routeArguments returns the value only when the any holds the route's own type; an empty any,
    // an int and a QString all throw logic_error naming the route.
    EXPECT_EQ(routeArguments<Args>(std::any(Args{7}), QStringLiteral("AssignAthlete")).sensor, 7);
    for (const std::any& wrong : {std::any(), std::any(7), std::any(QStringLiteral("S1"))}) {
        try {
            routeArguments<Args>(wrong, QStringLiteral("AssignAthlete"));
            // Reached only if no exception was thrown.
            ADD_FAILURE() << "accepted";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "Wrong arguments for route [AssignAthlete]");
        }
    }
}

TEST(AppRoutes, TheMigrationNoticeLeadsToAFreshOnboarding)
{
    LocalStoreHarness local;
    FakeClock clock;
    ServiceRegistry registry(clock);
    auto& store = registry.add(std::make_unique<LocalStore>(local.secureStore(), local.files(), flushingAtOnce()));
    // The store is initialised before any page can read it; runTask waits for the coroutine to
    // finish.
    runTask(store.init(true));
    auto& navigator = registry.add(std::make_unique<AppNavigator>());
    NavigatorView view;
    installAppRoutes(view, registry);
    // Routes are installed before the navigator is attached, so the first replaceAll finds the
    // Migrated builder.
    navigator.attach(&view);
    // Sized and shown so the page lays out and its button can take a click.
    view.resize(750, 600);
    view.show();

    view.replaceAll(QStringLiteral("Migrated"), {});
    auto* notice = qobject_cast<MigratedPage*>(view.currentPage());
    ASSERT_NE(notice, nullptr);
    QTest::mouseClick(notice->button(), Qt::LeftButton);

    // The click replaces the whole stack with Onboarding, which opens at its first page with the
    // "Got it" button.
    EXPECT_EQ(view.routeNames(), QStringList{"Onboarding"});
    auto* onboarding = qobject_cast<OnboardingPage*>(view.currentPage());
    ASSERT_NE(onboarding, nullptr);
    EXPECT_EQ(onboarding->pager()->currentPage(), 0);
    EXPECT_EQ(onboarding->mainButton()->text(), "Got it");
    // The view is destroyed before the registry that owns the navigator, so it is detached first.
    navigator.detach(&view);
}
