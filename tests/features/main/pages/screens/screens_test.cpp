/*
 * Shows single screens (uploads, upload sheet, settings, assign athlete, developer tools) in one
 * themed window over ScreenServices. The tests check visible texts, accessible names, keyboard
 * order and reactions to each screen's cubit. The Screens fixture stores two athletes before any
 * screen is built. Its lookups read the live widget tree on each call and count only widgets
 * visible within the window, so tests poll them with qWaitFor while stored data reaches the
 * screens. ScreenRoutes replaces the fake navigator host with a real NavigatorView carrying the
 * app's routes, so pushes, back actions and argument checks run through the real navigator.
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

#include <gtest/gtest.h>

namespace
{

// One fixed timestamp shared by every test upload.
const QDateTime march5 = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
// These two athletes are saved by the fixture: the assign screen lists them as its two rows, and
// every upload built here carries the first one.
const Athlete anna{"a1", "anna@example.com", "Anna", "Lindqvist", {}};
const Athlete bo{"a2", "bo@example.com", "Bo", "Berg", {}};

// Builds an upload from the given id and status with sensor SENSOR1 and the first athlete. The
// file name is the id plus ".asi", so upload("u1", error) names u1.asi; the withX helpers derive
// variants.
Upload upload(const char* id, UploadStatus status)
{
    return {QString::fromUtf8(id),
            QStringLiteral("SENSOR1"),
            anna.id,
            QString::fromUtf8(id) + QStringLiteral(".asi"),
            march5,
            status,
            anna};
}

// A themed window holding one screen over the screen services.
class Screens : public testing::Test
{
protected:
    Screens()
    {
        window.resize(700, 900);
        AppThemeData::apply(window, AppTheme::initial());
        layout = new QVBoxLayout(&window);
        // Athletes are saved before any screen exists, so a screen's first load already sees both.
        services.store().saveAthletes({anna, bo});
    }
    template <typename W> W* show(W* widget)
    {
        layout->addWidget(widget);
        window.show();
        // Processing events lets pending show and layout work run, so visibility checks right
        // after show() see the new screen.
        QApplication::processEvents();
        return widget;
    }
    // The visible texts of labels and buttons, in creation order.
    QStringList visibleTexts() const
    {
        QStringList texts;
        for (QWidget* w : window.findChildren<QWidget*>()) {
            // isVisibleTo skips widgets hidden by any ancestor inside the window, whether or not
            // the window itself is shown.
            if (!w->isVisibleTo(&window))
                continue;
            // Empty texts are skipped, so icon-only buttons add nothing.
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty())
                texts << label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty())
                texts << button->text();
        }
        return texts;
    }
    QAbstractButton* button(const QString& name) const
    {
        // Returns the first visible button whose accessible name matches exactly, or nullptr. A
        // button hidden during a state change therefore counts as absent.
        for (auto* b : window.findChildren<QAbstractButton*>()) {
            if (b->accessibleName() == name && b->isVisibleTo(&window))
                return b;
        }
        return nullptr;
    }
    // The accessible names of the controls Tab visits, starting at `first`, once round.
    QStringList tabOrderFrom(QWidget* first)
    {
        window.activateWindow();
        // Key events need an active window, so a failed activation is recorded as a test failure.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // TabFocusReason makes the start look as if the keyboard had reached it.
        first->setFocus(Qt::TabFocusReason);
        QStringList names;
        // The 40-step bound ends a walk that never returns to `first`; the loop also stops once
        // nothing has focus.
        for (int i = 0; i < 40 && QApplication::focusWidget(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            // The walk stops on coming back to the start, so each control is listed once; the
            // isEmpty check lets the first pass, which is on `first`, through.
            if (!names.isEmpty() && focused == first)
                break;
            // Unnamed controls are listed by class name, so they appear readably in a mismatch.
            names << (focused->accessibleName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                                          : focused->accessibleName());
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        return names;
    }
    // Every control the keyboard can reach has a name for screen readers and tests.
    void expectEveryControlNamed() const
    {
        for (QWidget* w : window.findChildren<QWidget*>()) {
            // Only visible, enabled widgets that accept Tab focus must be named.
            if (!w->isVisibleTo(&window) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled())
                continue;
            // Scroll areas are exempt even though they accept Tab focus.
            if (qobject_cast<QAbstractScrollArea*>(w))
                continue;
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        }
    }

    ScreenServices services;
    QWidget window;
    QVBoxLayout* layout;
};

TEST_F(Screens, UploadsTabShowsInProgressOnlyWhenThereIsSome)
{
    UploadsCubit cubit(uploadsServices(*services.registry));
    show(new UploadsPage(&cubit));
    EXPECT_TRUE(visibleTexts().contains("Your latest uploads"));
    EXPECT_TRUE(visibleTexts().contains("Uploaded"));
    EXPECT_FALSE(visibleTexts().contains("In progress"));
    ASSERT_NE(button(QStringLiteral("View your athletes' performance in the Tavrick web app")), nullptr);

    // Both uploads have their embedded athlete cleared, yet both cards are expected to show the
    // first athlete's name, so the name must come from the stored athletes through the athlete id.
    services.store().saveUpload(upload("u1", UploadStatus::error).withAthlete(std::nullopt));
    services.store().saveUpload(upload("u2", UploadStatus::success).withAthlete(std::nullopt));
    // Saved uploads reach the page asynchronously, so the test waits until both cards and the
    // failed card's retry button are present.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return visibleTexts().count("Anna Lindqvist") == 2 && button(QStringLiteral("Try again")) != nullptr; }));
    // A failed upload alone is enough to bring up the "In progress" heading.
    EXPECT_TRUE(visibleTexts().contains("In progress"));
    expectEveryControlNamed();
}

TEST_F(Screens, UploadsTabIsWalkedInScreenOrderAfterItsCardsChange)
{
    UploadsCubit cubit(uploadsServices(*services.registry));
    show(new UploadsPage(&cubit));
    // The uploaded card exists first; the failed one arrives later but shows above it.
    services.store().saveUpload(upload("u2", UploadStatus::success).withSensorName("S2").withAthlete(std::nullopt));
    services.store().saveUpload(upload("u1", UploadStatus::error).withSensorName("S1").withAthlete(std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button(QStringLiteral("Try again")) != nullptr; }));
    // Tab follows screen order: the failed card's retry and More, then the web app button between
    // the sections, then the uploaded card's More.
    EXPECT_EQ(tabOrderFrom(button(QStringLiteral("Try again"))),
              (QStringList{"Try again", "More for S1", "View your athletes' performance in the Tavrick web app",
                           "More for S2"}));
}

TEST_F(Screens, UploadSheetOffersWhatTheStatusAllowsAndTheFileSize)
{
    struct Case {
        UploadStatus status;
        QStringList rows;
    };
    // Each status maps to the action rows its sheet should offer, in order; every case ends with
    // the download row.
    const QList<Case> cases = {
        {UploadStatus::inProgress, {"Cancel", "Download .asi file"}},
        {UploadStatus::success, {"Download .asi file"}},
        {UploadStatus::error, {"Try again", "Cancel", "Download .asi file"}},
        {UploadStatus::cancelled, {"Try again", "Delete", "Download .asi file"}},
    };
    UploadsCubit cubit(uploadsServices(*services.registry));
    const QString recording = services.files().appDocumentsFile(QStringLiteral("u1.asi"));
    // 1000 bytes gives 1000 / 1024 = 0.9765625, so the expected text below shows the size is
    // divided by 1024.
    writeFile(recording, QByteArray(1000, 'x'));
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.status).toStdString());
        // One sheet per case is added to the window and deleted at the end, so visibleTexts only
        // ever sees the current sheet.
        auto* sheet = show(new UploadSheet(upload("u1", c.status), cubit, recording));
        QStringList rows;
        for (auto* b : sheet->findChildren<QAbstractButton*>())
            rows << b->accessibleName();
        EXPECT_EQ(rows, c.rows);
        // The file size is read asynchronously, so the test waits for it before checking the
        // texts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->fileSizeInKilobytes().has_value(); }));
        EXPECT_TRUE(visibleTexts().contains("File size: 0.9765625 KB"));
        EXPECT_TRUE(visibleTexts().contains("Sensor: SENSOR1"));
        delete sheet;
    }
}

TEST_F(Screens, MoreOnAnUploadWhoseStoredFileNameIsNotPlainShowsItsSheetWithoutASize)
{
    UploadsCubit cubit(uploadsServices(*services.registry));
    show(new UploadsPage(&cubit));
    // A stored file name containing a parent-directory step; the sheet must still open, but it
    // shows no size.
    const Upload damaged = upload("u1", UploadStatus::error).withAsiFileName(QStringLiteral("../u1.asi"));

    // The request pushes a sheet through the fake navigator host, which records a builder; calling
    // that builder creates the sheet.
    cubit.moreRequested(damaged);
    ASSERT_EQ(services.navigatorHost.sheets.size(), 1u);
    auto* sheet = show(static_cast<UploadSheet*>(services.navigatorHost.sheets[0]()));
    // Lets any size lookup the sheet queued run before the test checks that the size stayed empty.
    QApplication::processEvents();
    EXPECT_EQ(sheet->fileSizeInKilobytes(), std::nullopt);
    EXPECT_NE(button(QStringLiteral("Try again")), nullptr);
}

TEST_F(Screens, SettingsTabShowsTheVersionAndCoversItselfWhileBusy)
{
    SettingsCubit cubit(settingsServices(*services.registry, [] {}));
    auto* page = show(new SettingsPage(&cubit));
    // Before pageStarted the version is empty, so the button's accessible name is only the prefix.
    EXPECT_NE(button(QStringLiteral("Version ")), nullptr) << "\"v\" alone until the page has started";
    cubit.pageStarted();
    const QString version = services.registry->get<AppInfoStore>().currentVersionFull();
    ASSERT_NE(button(QStringLiteral("Version ") + version), nullptr);
    // The accessible name spells out "Version", while the visible text is a short "v" prefix.
    EXPECT_EQ(button(QStringLiteral("Version ") + version)->text(), QStringLiteral("v") + version);

    auto* overwrite = page->findChild<GenericPlainCheckbox*>();
    ASSERT_NE(overwrite, nullptr);
    EXPECT_TRUE(overwrite->isTicked());
    // The toggle goes through the cubit, and the checkbox is expected to follow at once, without
    // waiting.
    cubit.overwriteInCaseOfConflictToggled();
    EXPECT_FALSE(overwrite->isTicked());

    auto* hud = page->findChild<GenericModalProgressHUD*>();
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->isBusy());
    QList<bool> covered;
    // Records whether the HUD covers the page at each state change; the hud context drops the
    // connection if the hud is destroyed.
    QObject::connect(&cubit, &CubitBase::stateChanged, hud, [&] { covered << hud->isBusy(); });
    runTask(cubit.checkForUpdatesRequested());
    // The update check is expected to produce exactly two state changes: covered, then uncovered.
    EXPECT_EQ(covered, (QList<bool>{true, false}));
    for (const char* name : {"Log out", "Edit team logo", "Delete all uploaded .asi files", "Export assignments",
                             "Import assignments", "Check for updates ..."})
        EXPECT_NE(button(QString::fromUtf8(name)), nullptr) << name;
    expectEveryControlNamed();
}

TEST_F(Screens, SettingsTabIsWalkedTopToBottomWithTheKeyboard)
{
    SettingsCubit cubit(settingsServices(*services.registry, [] {}));
    // The page is started before it is shown, so the version is already known when the Tab walk
    // runs.
    cubit.pageStarted();
    show(new SettingsPage(&cubit));
    const QString version = QStringLiteral("Version ") + cubit.state().versionName;
    // The drop-down is named by its choice.
    EXPECT_EQ(
        tabOrderFrom(button(QStringLiteral("Log out"))),
        (QStringList{"Log out", "Edit team logo", "2 weeks", "Delete all uploaded .asi files", "Export assignments",
                     "Import assignments", "Overwrite in case of conflict", "Check for updates ...", version}));
}

TEST_F(Screens, AssignScreenIsWalkedTopToBottomWithTheKeyboard)
{
    AssignAthleteCubit cubit(assignAthleteServices(*services.registry, {}), Sensor{}.withName(QStringLiteral("S9")));
    show(new AssignAthletePage(&cubit, [] {}));
    // Selecting an athlete through the cubit enables Assign, which the test waits for.
    cubit.athleteSelected(anna);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button(QStringLiteral("Assign"))->isEnabled(); }));
    // Athlete rows load asynchronously, so the test waits until the Tab walk reaches all six
    // controls.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabOrderFrom(button(QStringLiteral("Back"))).size() == 6; }));
    EXPECT_EQ(
        tabOrderFrom(button(QStringLiteral("Back"))),
        (QStringList{"Back", "Search for an athlete", "Refresh athletes", "Anna Lindqvist", "Bo Berg", "Assign"}));
}

TEST_F(Screens, DeveloperToolsOfferTheLogsOnlyWhileTracked)
{
    DevCubit cubit(devServices(*services.registry));
    int backs = 0;
    show(new DevPage(&cubit, [&] { ++backs; }));
    const QString hint = QStringLiteral("Navigate through the app and then come back here to send the logs.");
    ASSERT_NE(button(QStringLiteral("DOWNLOAD AVAILABLE LOGS")), nullptr);
    // Until log tracking is on, the download button is disabled and the hint is hidden.
    EXPECT_FALSE(button(QStringLiteral("DOWNLOAD AVAILABLE LOGS"))->isEnabled());
    EXPECT_FALSE(visibleTexts().contains(hint));

    // A single tracking change enables the download and shows the hint.
    cubit.trackLogsChanged();
    EXPECT_TRUE(button(QStringLiteral("DOWNLOAD AVAILABLE LOGS"))->isEnabled());
    EXPECT_TRUE(visibleTexts().contains(hint));
    EXPECT_TRUE(button(QStringLiteral("Load firmware"))->isEnabled());

    // Back runs the callback handed to DevPage, which counts calls in backs.
    button(QStringLiteral("Back"))->click();
    EXPECT_EQ(backs, 1);
    expectEveryControlNamed();
}

TEST_F(Screens, AssignScreenFiltersAndEnablesAssignWithASelection)
{
    AssignAthleteCubit cubit(assignAthleteServices(*services.registry, {}), Sensor{}.withName(QStringLiteral("S9")));
    auto* page = show(new AssignAthletePage(&cubit, [] {}));
    EXPECT_TRUE(visibleTexts().contains("Assign athlete to sensor S9"));
    // Assign stays disabled while no athlete is selected.
    EXPECT_FALSE(button(QStringLiteral("Assign"))->isEnabled());
    auto rows = [&] { return page->findChildren<GenericPlainRadio*>(); };
    auto rowNames = [&] {
        QStringList names;
        for (auto* row : rows()) {
            // Radios without an athleteId property are not athlete rows and are left out.
            if (row->isVisibleTo(&window) && !row->property("athleteId").isNull())
                names << row->accessibleName();
        }
        return names;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames() == QStringList{"Anna Lindqvist", "Bo Berg"}; }));

    auto* search = page->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->accessibleName(), QStringLiteral("Search for an athlete"));
    // "BER" keeps only the second athlete, whose last name begins with "Ber", so the search
    // ignores case.
    QTest::keyClicks(search, QStringLiteral("BER"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowNames() == QStringList{"Bo Berg"}; }));

    cubit.athleteSelected(bo);
    EXPECT_TRUE(button(QStringLiteral("Assign"))->isEnabled());
    // The selection also has to show on the visible row, which happens later, so the test polls
    // for it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto all = rows();
        return std::any_of(all.begin(), all.end(), [&](GenericPlainRadio* r) {
            return r->isVisibleTo(&window) && r->accessibleName() == QLatin1String("Bo Berg") && r->isSelected();
        });
    }));
}

// The routes of these screens in a real navigator over a base screen.
class ScreenRoutes : public Screens
{
protected:
    ScreenRoutes()
    {
        // The fake host is detached so the navigator drives the real view instead.
        navigator.detach(&services.navigatorHost);
        installAppRoutes(*view, *services.registry);
        // A plain home page named "Base" sits under every pushed route, so routeNames starts with
        // it.
        view->setHome(QStringLiteral("Base"), BuiltRoute{new QWidget, {}});
        navigator.attach(view);
        show(view);
    }
    // Detaches the navigator from the view before the window, and the view with it, is destroyed.
    ~ScreenRoutes() override { navigator.detach(view); }

    // These members are initialised after the Screens base, so services and its registry already
    // exist here.
    AppNavigator& navigator = services.registry->get<AppNavigator>();
    NavigatorView* view = new NavigatorView;
};

TEST_F(ScreenRoutes, DeveloperToolsOpenOverTheScreenAndGoBack)
{
    navigator.goToDev();
    ASSERT_NE(qobject_cast<DevPage*>(view->currentPage()), nullptr);
    EXPECT_EQ(view->routeNames(), (QStringList{"Base", "Dev"}));
    // Back pops the developer screen and leaves only the home route.
    button(QStringLiteral("Back"))->click();
    EXPECT_EQ(view->routeNames(), QStringList{"Base"});
}

TEST_F(ScreenRoutes, AssigningClosesTheScreenAfterStoringTheAssignment)
{
    navigator.goToDev(); // stands in for the main page below the screen
    navigator.goToAssignAthlete(AssignAthleteArgs{Sensor{}.withName(QStringLiteral("S9")), {}});
    auto* page = qobject_cast<AssignAthletePage*>(view->currentPage());
    ASSERT_NE(page, nullptr);
    GenericPlainRadio* bosRow = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (auto* row : page->findChildren<GenericPlainRadio*>()) {
            if (row->isVisibleTo(&window) && row->accessibleName() == QLatin1String("Bo Berg"))
                bosRow = row;
        }
        return bosRow != nullptr;
    }));
    QTest::mouseClick(bosRow, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return button(QStringLiteral("Assign")) && button(QStringLiteral("Assign"))->isEnabled(); }));
    // A double click: the second comes while the screen is already closing.
    QPointer<QAbstractButton> assign = button(QStringLiteral("Assign"));
    assign->click();
    ASSERT_FALSE(assign.isNull()) << "the page is deleted later, not at once";
    assign->click();

    EXPECT_EQ(view->routeNames(), (QStringList{"Base", "Dev"})) << "one screen closed, not the one below";
    // The assignment is stored under the sensor name with the clicked athlete's id and an empty
    // third field.
    EXPECT_EQ(services.store().getAssignment(QStringLiteral("S9")),
              (Assignment{QStringLiteral("S9"), bo.id, std::nullopt}));
    // Lets pending cloud work from the assignment finish before the fixture is torn down.
    services.settleCloud();
}

TEST_F(ScreenRoutes, RoutesRefuseArgumentsOfAnotherType)
{
    // Each refused push throws std::logic_error, and the final check shows that nothing was
    // pushed.
    EXPECT_THROW(navigator.goToAssignAthlete(7), std::logic_error);
    EXPECT_THROW(view->push(QStringLiteral("Settings"), std::any(7)), std::logic_error);
    // The Settings route refuses a SettingsArgs value as well as an int.
    EXPECT_THROW(view->push(QStringLiteral("Settings"), std::any(SettingsArgs{})), std::logic_error);
    EXPECT_EQ(view->routeNames(), QStringList{"Base"});
}

} // namespace
