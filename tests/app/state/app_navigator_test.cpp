/*
 * Drives AppNavigator against a recording host: moves replace the stack, goes push, a post-frame
 * dialog waits for the host's frame, and every call without a host throws logic_error. Also checks
 * the messenger's snack-bar requests, including a DETAILS action that reaches the navigator only
 * through the registry.
 */
#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "start/register_instances.h"
#include "start/service_registry.h"
#include "support/fake_clock.h"
#include "support/recording_messenger_host.h"
#include "support/recording_navigator_host.h"

#include <gtest/gtest.h>

namespace
{

struct Navigation : ::testing::Test {
    // Each fixture test starts with the navigator already bound to its recording host.
    Navigation() { navigator.attach(&host); }
    RecordingNavigatorHost host;
    AppNavigator navigator;
};

TEST_F(Navigation, MovesReplaceTheStackAndGoesPush)
{
    // The two goTo calls push onto LogIn, yet after moveToMain the stack holds only Main, while
    // host.log keeps every call in order.
    navigator.moveToLogIn();
    navigator.goToDev();
    navigator.goToAssignAthlete(42);
    navigator.moveToMain();
    EXPECT_EQ(host.routes, QStringList{"Main"});
    navigator.goToDev();
    EXPECT_EQ(host.routes, (QStringList{"Main", "Dev"}));
    navigator.pop();
    navigator.moveToOnboarding();
    EXPECT_EQ(host.log, (QStringList{"replaceAll:LogIn", "push:Dev", "push:AssignAthlete", "replaceAll:Main",
                                     "push:Dev", "pop", "replaceAll:Onboarding"}));
}

TEST_F(Navigation, AssignAthleteCarriesItsArguments)
{
    navigator.goToAssignAthlete(QStringLiteral("sensor-7"));
    ASSERT_EQ(host.routeArguments.size(), 1);
    EXPECT_EQ(std::any_cast<QString>(host.routeArguments.first()), "sensor-7");
}

TEST_F(Navigation, PostFrameDialogWaitsForTheFrame)
{
    // With true the dialog is held until host.runFrame(); the plain call at the end is shown at
    // once, bringing the count to 2.
    navigator.showPlainDialog([] { return nullptr; }, true);
    EXPECT_TRUE(host.dialogs.empty());
    host.runFrame();
    EXPECT_EQ(host.dialogs.size(), 1u);
    navigator.showPlainDialog([] { return nullptr; });
    EXPECT_EQ(host.dialogs.size(), 2u);
}

TEST(NavigationWithoutRoot, EveryCallFailsCleanly)
{
    AppNavigator navigator;
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"moveToMain", [&] { navigator.moveToMain(); }},
        {"goToDev", [&] { navigator.goToDev(); }},
        {"pop", [&] { navigator.pop(); }},
        {"showSureDialog", [&] { navigator.showSureDialog("Sure?", [] {}); }},
        {"showSheet", [&] { navigator.showSheet([] { return nullptr; }); }},
        {"context", [&] { navigator.context(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_THROW(call(), std::logic_error);
    }
    // After attach and then detach the navigator is back to having no host, so calls throw again.
    RecordingNavigatorHost host;
    navigator.attach(&host);
    navigator.detach(&host);
    EXPECT_THROW(navigator.moveToMain(), std::logic_error);
}

struct Messages : ::testing::Test {
    Messages()
    {
        // Registered and attached before any snack bar is shown, because the DETAILS action looks
        // the navigator up in the registry only when it runs.
        registry.add(std::make_unique<AppNavigator>()).attach(&navigatorHost);
        messenger.attach(&host);
    }
    FakeClock clock;
    ServiceRegistry registry{clock};
    // Member order matters: the clock is built before the registry, and the registry before the
    // messenger that is given it.
    AppMessenger messenger{errorDetailsThrough(registry)};
    RecordingMessengerHost host;
    RecordingNavigatorHost navigatorHost;
};

TEST_F(Messages, ErrorDurationsAndDetailsAction)
{
    messenger.showErrorSnackBar(QStringLiteral("Failed"));
    messenger.showErrorSnackBar(QStringLiteral("Failed again"), QStringLiteral("HTTP 500"));
    messenger.showInfoSnackBar(QStringLiteral("Saved"));
    ASSERT_EQ(host.requests.size(), 3u);

    const SnackBarRequest& plain = host.requests[0];
    EXPECT_EQ(plain.kind, SnackBarRequest::Kind::error);
    // A plain error lasts 4 seconds and has no action; an error with details lasts 10 seconds and
    // gets the DETAILS action.
    EXPECT_EQ(plain.duration, std::chrono::seconds(4));
    EXPECT_TRUE(plain.actionLabel.isEmpty());
    EXPECT_FALSE(plain.action);

    const SnackBarRequest& detailed = host.requests[1];
    EXPECT_EQ(detailed.duration, std::chrono::seconds(10));
    EXPECT_EQ(detailed.actionLabel, "DETAILS");
    EXPECT_EQ(detailed.details, QStringLiteral("HTTP 500"));
    ASSERT_TRUE(detailed.action);
    // Running the action opens one error-details dialog on the navigator's host with the original
    // message and details.
    detailed.action();
    ASSERT_EQ(navigatorHost.errorDetails.size(), 1u);
    EXPECT_EQ(navigatorHost.errorDetails[0].message, "Failed again");
    EXPECT_EQ(navigatorHost.errorDetails[0].details, "HTTP 500");

    EXPECT_EQ(host.requests[2].kind, SnackBarRequest::Kind::info);
    EXPECT_EQ(host.requests[2].message, "Saved");
}

TEST(MessagesWithoutRoot, FailCleanly)
{
    FakeClock clock;
    ServiceRegistry registry{clock};
    AppMessenger messenger{errorDetailsThrough(registry)};
    // No messenger host is attached, so both kinds of snack bar throw logic_error.
    EXPECT_THROW(messenger.showInfoSnackBar(QStringLiteral("x")), std::logic_error);
    EXPECT_THROW(messenger.showErrorSnackBar(QStringLiteral("x"), QStringLiteral("y")), std::logic_error);
}

} // namespace
