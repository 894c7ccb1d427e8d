/*
 * Checks that the app's routes open and close screens through the navigator: the fixture gives the
 * navigator a fresh NavigatorView with a blank "Base" home, and each test drives navigation and
 * reads the stack back as route names. The view's stack is the shared state. Moving the navigator
 * off services.navigatorHost and onto the view has to happen before any push, and the destructor
 * detaches it again.
 */
#include "app/app_navigator.h"
#include "app/app_routes.h"
#include "app/app_theme_data.h"
#include "app/navigator_view.h"
#include "features/common/data/local/app_info_store.h"
#include "features/common/ui/generic/generic_modal_progress_hud.h"
#include "features/common/ui/generic/generic_plain_checkbox.h"
#include "features/common/ui/generic/generic_plain_radio.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/assign_athlete/assign_athlete_args.h"
#include "features/main/pages/assign_athlete/assign_athlete_cubit.h"
#include "features/main/pages/assign_athlete/assign_athlete_page.h"
#include "features/main/pages/assign_athlete/assign_athlete_route.h"
#include "features/main/pages/dev/dev_cubit.h"
#include "features/main/pages/dev/dev_page.h"
#include "features/main/pages/dev/dev_route.h"
#include "features/main/pages/main/main_route.h"
#include "features/main/pages/settings/settings_args.h"
#include "features/main/pages/settings/settings_cubit.h"
#include "features/main/pages/settings/settings_page.h"
#include "features/main/pages/settings/settings_route.h"
#include "features/main/pages/uploads/upload_sheet.h"
#include "features/main/pages/uploads/uploads_cubit.h"
#include "features/main/pages/uploads/uploads_page.h"
#include "services/generic/file_storage_service.h"
#include "support/file_contents.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/screen_services.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "support/screen_window.h"
#include <gtest/gtest.h>

using namespace ScreenFixtures;

namespace
{

class ScreenRoutes : public Screens
{
protected:
    ScreenRoutes()
    {
        // The navigator is moved off the host it starts on, so the pushes in these tests land in
        // this view and nowhere else.
        navigator.detach(&services.navigatorHost);
        // Routes are installed before the home is set and before the navigator is attached, so the
        // first push can already resolve "Dev", "Settings" and the rest.
        installAppRoutes(*view, *services.registry);
        // A blank widget named "Base" sits at the bottom, so every expected stack starts with
        // "Base" and a wrongly popped screen shows up as a missing name.
        view->setHome(QStringLiteral("Base"), BuiltRoute{new QWidget, {}});
        navigator.attach(view);
        show(view);
    }
    // Detaching here keeps the navigator, which belongs to the registry, from being left pointing
    // at this view.
    ~ScreenRoutes() override { navigator.detach(view); }

    AppNavigator& navigator = services.registry->get<AppNavigator>();
    NavigatorView* view = new NavigatorView;
};

TEST_F(ScreenRoutes, DeveloperToolsOpenOverTheScreenAndGoBack)
{
    navigator.goToDev();
    ASSERT_NE(qobject_cast<DevPage*>(view->currentPage()), nullptr);
    EXPECT_EQ(view->routeNames(), (QStringList{"Base", "Dev"}));
    // Back pops only Dev, which leaves the blank home alone on the stack.
    button(QStringLiteral("Back"))->click();
    EXPECT_EQ(view->routeNames(), QStringList{"Base"});
}

TEST_F(ScreenRoutes, AssigningClosesTheScreenAfterStoringTheAssignment)
{
    // Dev sits under the assign screen so that a second, stray pop would remove "Dev" and the test
    // would see it.
    navigator.goToDev(); // stands in for the main page below the screen
    navigator.goToAssignAthlete(AssignAthleteArgs{Sensor{}.withName(QStringLiteral("S9")), {}});
    auto* page = qobject_cast<AssignAthletePage*>(view->currentPage());
    ASSERT_NE(page, nullptr);
    GenericPlainRadio* bosRow = nullptr;
    // Rows can arrive after the page opens, so the test polls until a row named "Bo Berg" is
    // visible in the window.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (auto* row : page->findChildren<GenericPlainRadio*>()) {
            if (row->isVisibleTo(&window) && row->accessibleName() == QLatin1String("Bo Berg"))
                bosRow = row;
        }
        return bosRow != nullptr;
    }));
    QTest::mouseClick(bosRow, Qt::LeftButton);
    // Assign stays disabled until a row is chosen, so the test waits for it to turn on before
    // clicking.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return button(QStringLiteral("Assign")) && button(QStringLiteral("Assign"))->isEnabled(); }));
    // A double click: the second comes while the screen is already closing.
    QPointer<QAbstractButton> assign = button(QStringLiteral("Assign"));
    assign->click();
    // QPointer turns null if the button is destroyed, so this proves the second click reaches a
    // live button on a closing page.
    ASSERT_FALSE(assign.isNull()) << "the page is deleted later, not at once";
    assign->click();

    // After the two clicks only the assign screen is gone: the stack ends at "Dev", not at "Base".
    EXPECT_EQ(view->routeNames(), (QStringList{"Base", "Dev"})) << "one screen closed, not the one below";
    EXPECT_EQ(services.store().getAssignment(QStringLiteral("S9")),
              (Assignment{QStringLiteral("S9"), bo.id, std::nullopt}));
    services.settleCloud();
}

TEST_F(ScreenRoutes, RoutesRefuseArgumentsOfAnotherType)
{
    // A bare int passed where AssignAthleteArgs is expected throws std::logic_error.
    EXPECT_THROW(navigator.goToAssignAthlete(7), std::logic_error);
    EXPECT_THROW(view->push(QStringLiteral("Settings"), std::any(7)), std::logic_error);
    // The test expects even a default SettingsArgs to be refused with std::logic_error.
    EXPECT_THROW(view->push(QStringLiteral("Settings"), std::any(SettingsArgs{})), std::logic_error);
    // None of the refused pushes leaves anything on the stack.
    EXPECT_EQ(view->routeNames(), QStringList{"Base"});
}

} // namespace
