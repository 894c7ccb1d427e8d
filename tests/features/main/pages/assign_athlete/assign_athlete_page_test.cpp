/*
 * Screen tests for AssignAthletePage, run in the Screens fixture, which supplies the services, a
 * window, show() and helpers to find buttons by text, read the keyboard tab order and describe
 * widgets by accessible name. One test checks that Tab walks the controls from Back to Assign. The
 * other checks the title and that Assign is enabled only with a selection. It also checks that
 * typing in the search field narrows the visible radio rows while the selected row stays checked.
 * Each cubit is built with a default-constructed link.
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

TEST_F(Screens, AssignScreenIsWalkedTopToBottomWithTheKeyboard)
{
    // The cubit is for sensor S9, and the page gets a back callback that does nothing.
    AssignAthleteCubit cubit(assignAthleteServices(*services.registry, {}), Sensor{}.withName(QStringLiteral("S9")));
    show(new AssignAthletePage(&cubit, [] {}));
    cubit.athleteSelected(anna);
    // qWaitFor keeps processing events until the page reflects the selection or the wait times
    // out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button(QStringLiteral("Assign"))->isEnabled(); }));
    // Waits until the athlete rows exist, which gives six tab stops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabOrderFrom(button(QStringLiteral("Back"))).size() == 6; }));
    EXPECT_EQ(
        tabOrderFrom(button(QStringLiteral("Back"))),
        (QStringList{"Back", "Search for an athlete", "Refresh athletes", "Anna Lindqvist", "Bo Berg", "Assign"}));
}

TEST_F(Screens, AssignScreenFiltersAndEnablesAssignWithASelection)
{
    AssignAthleteCubit cubit(assignAthleteServices(*services.registry, {}), Sensor{}.withName(QStringLiteral("S9")));
    auto* page = show(new AssignAthletePage(&cubit, [] {}));
    EXPECT_TRUE(visibleTexts().contains("Assign athlete to sensor S9"));
    EXPECT_FALSE(button(QStringLiteral("Assign"))->isEnabled());
    auto rows = [&] { return page->findChildren<GenericPlainRadio*>(); };
    // Keeps only visible radios that carry an athleteId property, so radios without that property
    // are not counted as rows.
    auto rowNames = [&] {
        QStringList names;
        for (auto* row : rows()) {
            if (row->isVisibleTo(&window) && !row->property("athleteId").isNull())
                names << row->accessibleName();
        }
        return names;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames() == QStringList{"Anna Lindqvist", "Bo Berg"}; }));

    auto* search = page->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->accessibleName(), QStringLiteral("Search for an athlete"));
    // Upper-case input shows the filter ignores case.
    QTest::keyClicks(search, QStringLiteral("BER"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames() == QStringList{"Bo Berg"}; }));

    // Selects through the cubit rather than by clicking a row.
    cubit.athleteSelected(bo);
    EXPECT_TRUE(button(QStringLiteral("Assign"))->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto all = rows();
        return std::any_of(all.begin(), all.end(), [&](GenericPlainRadio* r) {
            return r->isVisibleTo(&window) && r->accessibleName() == QLatin1String("Bo Berg") && r->isSelected();
        });
    }));
    // The description ends with "checked" only for the selected row.
    EXPECT_EQ(accessibleNamed(QStringLiteral("Bo Berg")), "RadioButton|Bo Berg||checkable checked");
    search->clear();
    // Clearing the search brings Anna back, unchecked, so only Bo stays selected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames().size() == 2; }));
    EXPECT_EQ(accessibleNamed(QStringLiteral("Anna Lindqvist")), "RadioButton|Anna Lindqvist||checkable");
}

// The routes of these screens in a real navigator over a base screen.

} // namespace
