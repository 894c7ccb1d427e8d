/*
 * Screen test for DevPage in the Screens fixture. It checks that the log download button and its
 * hint follow the tracking switch and that the checkboxes mirror the cubit's state. It also checks
 * that the Back button and Escape both call the page's back callback once.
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

TEST_F(Screens, DeveloperToolsOfferTheLogsOnlyWhileTracked)
{
    DevCubit cubit(devServices(*services.registry));
    // Counts back-callback calls, so Back and Escape can each be checked.
    int backs = 0;
    show(new DevPage(&cubit, [&] { ++backs; }));
    const QString hint = QStringLiteral("Navigate through the app and then come back here to send the logs.");
    ASSERT_NE(button(QStringLiteral("DOWNLOAD AVAILABLE LOGS")), nullptr);
    // Tracking is off by default, so the download is disabled and the hint hidden.
    EXPECT_FALSE(button(QStringLiteral("DOWNLOAD AVAILABLE LOGS"))->isEnabled());
    EXPECT_FALSE(visibleTexts().contains(hint));

    cubit.trackLogsChanged();
    EXPECT_TRUE(button(QStringLiteral("DOWNLOAD AVAILABLE LOGS"))->isEnabled());
    EXPECT_TRUE(visibleTexts().contains(hint));
    EXPECT_TRUE(button(QStringLiteral("Load firmware"))->isEnabled());

    // Tracking was just turned on and erasing is on by default, so both boxes read checked.
    EXPECT_EQ(accessibleNamed(QStringLiteral("Track logs in local storage")),
              "CheckBox|Track logs in local storage||checkable checked");
    EXPECT_EQ(accessibleNamed(QStringLiteral("Erase sensor data after syncing")),
              "CheckBox|Erase sensor data after syncing||checkable checked");
    cubit.eraseSensorDataChanged();
    EXPECT_EQ(accessibleNamed(QStringLiteral("Erase sensor data after syncing")),
              "CheckBox|Erase sensor data after syncing||checkable");

    button(QStringLiteral("Back"))->click();
    EXPECT_EQ(backs, 1);
    expectEveryControlNamed();

    // Escape reaches the page only when the window is active and a widget inside it has focus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus is put on a control other than Back, showing that Escape works from anywhere on the
    // page.
    button(QStringLiteral("Load firmware"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(backs, 2) << "Escape leaves as Back does";
}

} // namespace
