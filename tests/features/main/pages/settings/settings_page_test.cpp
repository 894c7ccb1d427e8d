/*
 * Shows SettingsPage in the Screens fixture window and checks that it mirrors SettingsCubit. The
 * checks cover the version button, the overwrite checkbox, the progress HUD, keyboard order and
 * the summaries screen readers get. Each test builds the cubit with a logo callback that does
 * nothing and changes the page only through cubit calls. Widgets are found by their accessible
 * names.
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

TEST_F(Screens, SettingsTabShowsTheVersionAndCoversItselfWhileBusy)
{
    SettingsCubit cubit(settingsServices(*services.registry, [] {}));
    auto* page = show(new SettingsPage(&cubit));
    // Before pageStarted the version name is empty, so the button's accessible name ends with the
    // space.
    EXPECT_NE(button(QStringLiteral("Version ")), nullptr) << "\"v\" alone until the page has started";
    cubit.pageStarted();
    const QString version = services.registry->get<AppInfoStore>().currentVersionFull();
    ASSERT_NE(button(QStringLiteral("Version ") + version), nullptr);
    // The button shows v plus the version, while its accessible name spells Version out.
    EXPECT_EQ(button(QStringLiteral("Version ") + version)->text(), QStringLiteral("v") + version);

    auto* overwrite = page->findChild<GenericPlainCheckbox*>();
    ASSERT_NE(overwrite, nullptr);
    EXPECT_TRUE(overwrite->isTicked());
    // The checkbox follows the cubit state without being clicked.
    cubit.overwriteInCaseOfConflictToggled();
    EXPECT_FALSE(overwrite->isTicked());

    auto* hud = page->findChild<GenericModalProgressHUD*>();
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->isBusy());
    QList<bool> covered;
    // The HUD is the context. Each state change records whether the HUD covers the page, so true
    // then false means it covered the page only during the check.
    QObject::connect(&cubit, &CubitBase::stateChanged, hud, [&] { covered << hud->isBusy(); });
    runTask(cubit.checkForUpdatesRequested());
    EXPECT_EQ(covered, (QList<bool>{true, false}));
    for (const char* name : {"Log out", "Edit team logo", "Delete all uploaded .asi files", "Export assignments",
                             "Import assignments", "Check for updates ..."})
        EXPECT_NE(button(QString::fromUtf8(name)), nullptr) << name;
    expectEveryControlNamed();
}

TEST_F(Screens, SettingsTabIsWalkedTopToBottomWithTheKeyboard)
{
    SettingsCubit cubit(settingsServices(*services.registry, [] {}));
    // Started before showing, so the version button already has its final name.
    cubit.pageStarted();
    show(new SettingsPage(&cubit));
    // The keyboard walk ends on the version button, named after the started version.
    const QString version = QStringLiteral("Version ") + cubit.state().versionName;
    // The drop-down keeps its own name whatever its choice.
    EXPECT_EQ(tabOrderFrom(button(QStringLiteral("Log out"))),
              (QStringList{"Log out", "Edit team logo", "Keep uploaded .asi files", "Delete all uploaded .asi files",
                           "Export assignments", "Import assignments", "Overwrite in case of conflict",
                           "Check for updates ...", version}));
}

TEST_F(Screens, SettingsControlsShowScreenReadersTheirRoleAndState)
{
    SettingsCubit cubit(settingsServices(*services.registry, [] {}));
    cubit.pageStarted();
    show(new SettingsPage(&cubit));
    // Each summary is role|name|value|states. The keep-uploads box starts on 2 weeks, the
    // fixture's stored choice of 14.
    const char* const summaries[] = {
        "Button|Log out||",
        "Button|Edit team logo||",
        "ComboBox|Keep uploaded .asi files|2 weeks|",
        "Button|Delete all uploaded .asi files||",
        "Button|Export assignments||",
        "Button|Import assignments||",
        "CheckBox|Overwrite in case of conflict||checkable checked",
    };
    for (const char* summary : summaries) {
        // Field 1 of the summary is the accessible name to look up.
        const QString name = QString::fromUtf8(summary).section(QLatin1Char('|'), 1, 1);
        EXPECT_EQ(accessibleNamed(name), QString::fromUtf8(summary));
    }

    cubit.overwriteInCaseOfConflictToggled();
    // 30 is the value of the 1 month item.
    cubit.numDaysChanged(30);
    EXPECT_EQ(accessibleNamed(QStringLiteral("Overwrite in case of conflict")),
              "CheckBox|Overwrite in case of conflict||checkable");
    EXPECT_EQ(accessibleNamed(QStringLiteral("Keep uploaded .asi files")),
              "ComboBox|Keep uploaded .asi files|1 month|");
}

} // namespace
