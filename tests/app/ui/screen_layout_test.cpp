/*
 * Checks the app's real screens at the smallest window, 320x400: every visible control or text
 * must show whole, unsquashed, reachable by keyboard scrolling and clear of the error bar. The
 * ScreenLayout fixture builds on Screens, adds sign-in and online services, seeds the store, and
 * moves the navigator and messenger from the fixture's hosts onto a real NavigatorView and
 * SnackBarHostView. The main route is built from the app's cubits, with sensors served through a
 * FakeSensorsGateway over `link`. problems() walks the widget tree and asks the free helpers, each
 * returning a reason or nothing, so a failure lists readable descriptions. Further tests check
 * that each dialog and sheet is an accessible dialog that hides the screen beneath it, and that
 * tabbing into a scrolled settings tab scrolls the focused control into view.
 */
#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_routes.h"
#include "app/app_texts.h"
#include "app/navigator_view.h"
#include "app/own_texts.h"
#include "app/snack_bar_host_view.h"
#include "features/common/ui/custom/more_button.h"
#include "features/common/ui/generic/eliding_label.h"
#include "features/common/ui/generic/generic_refresh_container.h"
#include "features/common/ui/generic/navigation_rail_tab.h"
#include "features/common/ui/generic/overlay_route.h"
#include "features/common/ui/generic/page_view.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/remote_data_store.h"
#include "features/main/pages/assign_athlete/assign_athlete_args.h"
#include "features/main/pages/main/cloud_assignments_dialog.h"
#include "features/main/pages/main/main_navigation_rail.h"
#include "features/main/pages/main/main_page.h"
#include "features/main/pages/main/main_route.h"
#include "features/main/pages/sensors/autorun_inactivity_dialog.h"
#include "features/main/pages/sensors/sensors_page.h"
#include "features/main/pages/settings/settings_page.h"
#include "features/main/pages/settings/settings_route.h"
#include "features/main/pages/uploads/uploads_page.h"
#include "features/main/usecases/sign_in.h"
#include "features/main/usecases/sync_assignments.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/online_service.h"
#include "support/accessible_summary.h"
#include "support/fake_reachability_monitor.h"
#include "support/fake_sensors_gateway.h"
#include "support/file_contents.h"
#include "support/run_task.h"
#include "support/screen_window.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace ScreenFixtures;

namespace
{

// The window is held at this size; problems() also reports it if the window has grown past it.
const QSize minimumWindow(320, 400);

// A pager shows one page; the others wait beside it.
bool onAPageAside(const QWidget* widget)
{
    // Climbs to the nearest PageView ancestor; `child` is then the pager's direct child on the
    // path up, and the widget lies aside when that child is not the pager's current page. A widget
    // with no pager above it is never aside.
    for (const QWidget* child = widget; child->parentWidget(); child = child->parentWidget()) {
        if (const auto* pager = qobject_cast<const PageView*>(child->parentWidget()))
            return child != pager->page(pager->currentPage());
    }
    return false;
}

// Why `widget` cannot be seen whole, or nothing. Every ancestor clips it, but a scroll area's
// content reaches as far as its scroll bars go.
std::optional<QString> unreachable(const QWidget* widget, const QWidget* root)
{
    // The rect starts in the widget's own coordinates and is moved into each parent's coordinates
    // in turn, until `root` is reached or the chain ends.
    QRect rect = widget->rect();
    const QWidget* child = widget;
    for (const QWidget* parent = widget->parentWidget(); parent && child != root;
         child = parent, parent = parent->parentWidget()) {
        rect.translate(child->pos());
        // Content inside a QScrollArea sits in the viewport, whose parent is the area, so the step
        // from content to viewport is recognised here.
        const auto* area = parent->parentWidget() ? qobject_cast<const QScrollArea*>(parent->parentWidget()) : nullptr;
        if (area && parent == area->viewport() && child == area->widget()) {
            // Content wider than the viewport would need sideways scrolling, which counts as
            // unreachable.
            if (child->width() > parent->width())
                return QStringLiteral("scrolls sideways in a %1-wide view (content %2 wide)")
                    .arg(parent->width())
                    .arg(child->width());
            // Taller content is acceptable as long as the vertical scroll bar is not switched off.
            if (child->height() > parent->height() && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                return QStringLiteral("lies below a view that cannot scroll");
            // Assumes the view scrolls the rect into sight: it is moved to the viewport's origin
            // and clipped to the viewport's size, e.g. 300x900 in a 300x360 view becomes 0,0
            // 300x360. The `continue` skips the containment check against the viewport.
            rect = QRect(QPoint(0, 0), rect.size().boundedTo(parent->size())); // scrolled into view
            continue;
        }
        // The rect must lie fully inside the parent; e.g. 10,380 100x30 in a 320x400 parent
        // reaches y 409 and is reported.
        if (!parent->rect().contains(rect))
            return QStringLiteral("lies outside %1 (%2,%3 %4x%5 in %6x%7)")
                .arg(QString::fromLatin1(parent->metaObject()->className()))
                .arg(rect.x())
                .arg(rect.y())
                .arg(rect.width())
                .arg(rect.height())
                .arg(parent->width())
                .arg(parent->height());
    }
    return std::nullopt;
}

// Why `widget` is drawn smaller than it needs, or nothing: a control below its minimum size, a
// text cut off or broken inside a word.
std::optional<QString> squashed(const QWidget* widget)
{
    // An ElidingLabel is exempt, since it shortens its own text.
    if (qobject_cast<const ElidingLabel*>(widget))
        return std::nullopt; // shortens its text where the room runs out
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const QString text = label->text();
        const QFontMetrics metrics(label->font());
        // The width left for text is the contents width less the margin on both sides.
        const int room = label->contentsRect().width() - 2 * label->margin();
        // A single-line label is cut when its whole text is wider than the room, e.g. text 150
        // pixels wide in 120 gives "cut to 120 of 150 pixels".
        if (!label->wordWrap())
            return metrics.horizontalAdvance(text) > room
                       ? std::optional(
                             QStringLiteral("cut to %1 of %2 pixels").arg(room).arg(metrics.horizontalAdvance(text)))
                       : std::nullopt;
        // A wrapping label fails when any single word is wider than the room, since that word
        // would have to break.
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            if (metrics.horizontalAdvance(word) > room)
                return QStringLiteral("breaks the word \"%1\"").arg(word);
        }
        // A wrapping label shorter than the height its text needs at its current width hides its
        // last lines.
        if (label->height() < label->heightForWidth(label->width()))
            return QStringLiteral("wrapped text cut to %1 of %2 pixels high")
                .arg(label->height())
                .arg(label->heightForWidth(label->width()));
        return std::nullopt;
    }
    // Other widgets are measured against their minimum size hint; a widget with height-for-width
    // uses the height it needs at its current width instead.
    QSize minimum = widget->minimumSizeHint();
    if (widget->hasHeightForWidth()) // its height depends on its width
        minimum.setHeight(widget->heightForWidth(widget->width()));
    if (widget->width() < minimum.width() || widget->height() < minimum.height())
        return QStringLiteral("squashed to %1x%2 below %3x%4")
            .arg(widget->width())
            .arg(widget->height())
            .arg(minimum.width())
            .arg(minimum.height());
    return std::nullopt;
}

// Why the keyboard cannot scroll `area`, or nothing: it has more to show than its view and
// neither it nor a control inside takes the focus.
std::optional<QString> keyboardCannotScroll(const QAbstractScrollArea* area)
{
    const QScrollBar* bar = area->verticalScrollBar();
    // Nothing to scroll, or an area that takes Tab focus itself, needs no further check.
    if (bar->maximum() == 0 || (area->focusPolicy() & Qt::TabFocus))
        return std::nullopt;
    for (const QWidget* inside : area->findChildren<QWidget*>()) {
        // Any visible, enabled descendant that takes Tab focus lets the keyboard into the area.
        if (inside->isVisible() && inside->isEnabled() && (inside->focusPolicy() & Qt::TabFocus))
            return std::nullopt;
    }
    return QStringLiteral("scrolls, but no key reaches it");
}

// Whether `widget` shows whole: no ancestor up to its window (a scrolled view, the window itself)
// cuts it.
bool shownWhole(const QWidget* widget)
{
    // The widget's rect in window coordinates, intersected with the rect of each ancestor; any
    // clipping makes the intersection smaller than the whole.
    const QRect whole(widget->mapTo(widget->window(), QPoint()), widget->size());
    QRect shown = whole;
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        shown &= QRect(ancestor->mapTo(widget->window(), QPoint()), ancestor->size());
    return shown == whole;
}

// Only non-empty labels, widgets that take Tab focus and buttons are checked; containers and empty
// labels are skipped.
bool isControlOrText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty();
    return (widget->focusPolicy() & Qt::TabFocus) || qobject_cast<const QAbstractButton*>(widget);
}

// Labels are named by their text, everything else by class name and accessible name, to make the
// messages in problems() readable.
QString nameOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return QStringLiteral("text \"%1\"").arg(label->text());
    const QString name = widget->accessibleName();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), name);
}

// The window at its minimum size with the app's navigator and error bar, over the screen
// services and what the log-in and main screens need besides.
class ScreenLayout : public Screens
{
protected:
    // SignIn is built from services the registry already holds, and OnlineService is initialised
    // before use. The store is seeded with activities, firmware info and the cloud-assignments
    // notice marked shown, so none of them interferes with the screens.
    ScreenLayout()
    {
        ServiceRegistry& registry = *services.registry;
        auto& sync = registry.get<SyncAssignments>();
        registry.add(std::make_unique<SignIn>(services.store(), registry.get<RemoteDataStore>(),
                                              registry.get<CrashService>(), registry.get<AppMessenger>(), sync,
                                              services.clock));
        auto& online = registry.add(std::make_unique<OnlineService>(std::make_unique<FakeReachabilityMonitor>()));
        runTask(online.init());

        services.store().saveActivities({QStringLiteral("Running"), QStringLiteral("Rowing")});
        services.store().saveCurrentActivity(QStringLiteral("Running"));
        services.store().saveFirmwareInfo(FirmwareInfo{QStringLiteral("0.16.1"), QStringLiteral("fw.zip")});
        services.store().saveShownCloudAssignments();

        // Detached from the fixture's hosts before being attached to the real views, so each
        // service drives only one host.
        navigator.detach(&services.navigatorHost);
        messenger.detach(&services.messengerHost);
        installAppRoutes(*view, registry);
        // Registered after installAppRoutes, so this builder with fake sensors is the one used for
        // the main route.
        view->addRoute(QString::fromLatin1(RouteNames::main), [this](const std::any&) { return mainRoute(); });
        view->setHome(QStringLiteral("Base"), BuiltRoute{new QWidget, {}});
        navigator.attach(view);
        layout->setContentsMargins(0, 0, 0, 0);
        window.setMinimumSize(minimumWindow);
        window.resize(minimumWindow);
        // The bar is added to the layout after the view is shown, so it sits below the navigator
        // view as in the app's root UI.
        show(view);
        snackBars = new SnackBarHostView(services.clock, *view, &window);
        layout->addWidget(snackBars); // as the root of the UI lays it out
        messenger.attach(snackBars);
    }
    ~ScreenLayout() override
    {
        // Detaches both services so neither is left attached to the fixture's views.
        messenger.detach(snackBars);
        navigator.detach(view);
    }

    // The main route as the app builds it, with sensors from the fake link instead of USB.
    BuiltRoute mainRoute()
    {
        ServiceRegistry& registry = *services.registry;
        // Mirrors the app's build order: the main cubit starts through spawn, the sensors page is
        // built before its cubit starts, and settings starts here while uploads does not. All four
        // cubits are then owned by the page.
        auto* main = new MainCubit(mainServices(registry));
        auto* sensors =
            new SensorsCubit({services.store(), services.files(), navigator, messenger, registry.get<CrashService>(),
                              services.clock, std::make_unique<FakeSensorsGateway>(link), SensorsPage::overlays(),
                              []() -> QCoro::Task<> { co_return; }});
        spawn(main->pageStarted());
        auto* sensorsPage = new SensorsPage(*sensors, services.clock);
        sensors->pageStarted();
        auto* uploads = new UploadsCubit(uploadsServices(registry));
        auto* settings = new SettingsCubit(settingsServices(registry, [] {}));
        settings->pageStarted();
        auto* page = new MainPage(*main, {sensorsPage, new UploadsPage(uploads), new SettingsPage(settings)});
        return ownedByPage(page, {main, sensors, uploads, settings});
    }

    // The page may start asynchronously, so this waits for the rail before clicking a tab: 0 is
    // sensors, 1 uploads and 2 settings, as MainPage lists its pages.
    MainPage* openMain(int tab)
    {
        navigator.moveToMain();
        auto* page = qobject_cast<MainPage*>(view->currentPage());
        EXPECT_TRUE(waitUntil([&] { return page->rail()->isVisible(); }));
        QTest::mouseClick(page->rail()->destination(tab), Qt::LeftButton);
        QApplication::processEvents();
        return page;
    }

    // Everything a user sees or reaches, described where it cannot be seen whole or a view cannot
    // be scrolled by keyboard.
    QStringList problems()
    {
        // Layout requests run on later turns of the event loop and may post more.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        // Each widget contributes at most one reason, and they are checked in this order:
        // unreachable, squashed, under the error bar.
        QStringList found;
        if (window.size() != minimumWindow)
            found << QStringLiteral("the window grew to %1x%2").arg(window.width()).arg(window.height());
        // Hidden widgets and widgets on a pager's non-current page are skipped; scroll areas are
        // checked for keyboard reach even when they are not controls.
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (!widget->isVisible() || onAPageAside(widget))
                continue;
            if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget)) {
                if (const auto problem = keyboardCannotScroll(area))
                    found << nameOf(widget) + QStringLiteral(" ") + *problem;
            }
            if (!isControlOrText(widget))
                continue;
            if (const auto problem = unreachable(widget, &window))
                found << nameOf(widget) + QStringLiteral(" ") + *problem;
            else if (const auto cut = squashed(widget))
                found << nameOf(widget) + QStringLiteral(" ") + *cut;
            else if (underTheErrorBar(widget))
                found << nameOf(widget) + QStringLiteral(" lies under the error bar");
        }
        return found;
    }

    // Whether the part of `widget` its ancestors show lies under a showing error bar.
    bool underTheErrorBar(const QWidget* widget) const
    {
        // Nothing lies under a hidden bar, and neither the bar nor its own children count.
        if (!snackBars->isVisible() || widget == snackBars || snackBars->isAncestorOf(widget))
            return false;
        // Only the part that its ancestors leave showing counts, so a widget scrolled out of sight
        // behind the bar does not.
        QRect shown(widget->mapTo(&window, QPoint()), widget->size());
        for (const QWidget* parent = widget->parentWidget(); parent != &window; parent = parent->parentWidget())
            shown &= QRect(parent->mapTo(&window, QPoint()), parent->size());
        return shown.intersects(QRect(snackBars->mapTo(&window, QPoint()), snackBars->size()));
    }

    // Clicks More on the card of the sensor or upload `name`.
    void clickMore(const QString& name)
    {
        for (auto* more : window.findChildren<MoreButton*>()) {
            // A card's More button is matched by an accessible description equal to `name` or an
            // accessible name ending with it; the first visible match is clicked.
            if (more->isVisible() && (more->accessibleDescription() == name || more->accessibleName().endsWith(name))) {
                QTest::mouseClick(more, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no More for " << name.toStdString();
    }

    QWidget* control(const QString& name) const
    {
        // Searches the whole window, overlays included, but only visible widgets; a miss fails the
        // test and returns nullptr.
        for (auto* widget : window.findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->accessibleName() == name)
                return widget;
        }
        ADD_FAILURE() << "no control " << name.toStdString();
        return nullptr;
    }

    // Taken from the registry that `services` holds, which is set up before this fixture's
    // members.
    AppNavigator& navigator = services.registry->get<AppNavigator>();
    AppMessenger& messenger = services.registry->get<AppMessenger>();
    NavigatorView* view = new NavigatorView;
    // Created in the constructor only after the view is shown.
    SnackBarHostView* snackBars = nullptr;
    // The sensors cubit's fake gateway reads this link, so tests publish scan results and firmware
    // versions through it.
    FakeSensorLink link;
};

TEST_F(ScreenLayout, EveryScreenFitsTheSmallestWindow)
{
    // A long name and e-mail stress the widths of cards and sheets.
    const Athlete longName{
        "a3", "maximiliane.vandenberghe-lindqvist@example.com", "Maximiliane", "Vandenberghe-Lindqvist", {}};
    services.store().saveAthletes({anna, bo, longName});
    services.store().saveAssignment({QStringLiteral("B2"), longName.id, march5});
    services.store().saveAssignment({QStringLiteral("C3"), anna.id, std::nullopt});
    // Uploads without an athlete, and one whose athlete has the long name, cover both the fallback
    // and the long-text paths.
    services.store().saveUpload(upload("u1", UploadStatus::error).withAthlete(std::nullopt));
    services.store().saveUpload(upload("u2", UploadStatus::inProgress)
                                    .withSensorName(QStringLiteral("LONG1"))
                                    .withAthleteId(longName.id)
                                    .withAthlete(std::nullopt));
    services.store().saveUpload(upload("u3", UploadStatus::success).withAthlete(std::nullopt));
    // A newer published version and an old firmware version on Tavrick_a1 make the sensors screen
    // show its update-related state.
    link.newerVersionPublished = true;
    link.versions[QStringLiteral("Tavrick_a1")] = QStringLiteral("0.9.0");
    const auto scanResult = [](const QString& product, const QString& id) {
        UsbDeviceDescription device;
        device.device.identifier = id;
        device.product = product;
        return ScanResult{product, device, std::nullopt};
    };
    const auto showSensors = [&] {
        openMain(0);
        link.publish({scanResult(QStringLiteral("Tavrick_a1"), QStringLiteral("1")),
                      scanResult(QStringLiteral("Tavrick_b2"), QStringLiteral("2"))});
        QApplication::processEvents();
    };

    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const QList<Case> cases = {
        {"log-in", [&] { navigator.moveToLogIn(); }},
        {"onboarding", [&] { navigator.moveToOnboarding(); }},
        {"onboarding, last page",
         [&] {
             navigator.moveToOnboarding();
             // Jumps the onboarding pager to page index 4.
             view->currentPage()->findChild<PageView*>()->animateToPage(4, 0);
         }},
        {"sensors tab", showSensors},
        {"sensor sheet",
         [&] {
             showSensors();
             clickMore(QStringLiteral("B2"));
         }},
        {"inactivity dialog",
         [&] {
             showSensors();
             navigator.showPlainDialog([] { return new AutorunInactivityDialog([] {}); });
         }},
        {"uploads tab", [&] { openMain(1); }},
        {"upload sheet",
         [&] {
             // Gives u1 a 5000-byte file in the documents folder before its sheet opens.
             writeFile(services.files().appDocumentsFile(QStringLiteral("u1.asi")), QByteArray(5000, 'x'));
             openMain(1);
             clickMore(QStringLiteral("SENSOR1"));
         }},
        {"upload sheet of an athlete with a long name",
         [&] {
             openMain(1);
             clickMore(QStringLiteral("LONG1"));
         }},
        {"settings tab", [&] { openMain(2); }},
        {"log-out dialog",
         [&] {
             openMain(2);
             button(QStringLiteral("Log out"))->click();
         }},
        {"cloud assignments notice",
         [&] {
             openMain(2);
             navigator.showPlainDialog([] { return new CloudAssignmentsDialog(); });
         }},
        {"error details",
         [&] {
             openMain(2);
             navigator.showErrorDetails(AppTexts::genericErrorMsg(),
                                        QString(QStringLiteral("detail line ")).repeated(80));
         }},
        {"assign athlete",
         [&] {
             openMain(0);
             navigator.goToAssignAthlete(
                 AssignAthleteArgs{Sensor{}.withName(QStringLiteral("TAVRICK_LONGNAME_123")), {}});
         }},
        {"developer tools",
         [&] {
             navigator.goToDev();
             QTest::mouseClick(control(OwnTexts::trackLogs()), Qt::LeftButton);
         }},
        // Last: it leaves the credentials stale.
        {"main page that could not start",
         [&] {
             UserCredentials stale = *services.store().getUserCredentials();
             // An expiry 10 days before the fake clock's time, so the main page fails to start and
             // shows its retry button.
             stale.accessTokenExpiration = services.clock.now().addDays(-10);
             services.store().saveUserCredentials(stale);
             navigator.moveToMain();
             ASSERT_TRUE(waitUntil([&] {
                 return view->currentPage()->findChild<GenericRefreshContainer*>()->retryButton()->isVisible();
             }));
         }},
    };
    for (const Case& c : cases) {
        // Each screen is checked twice, the second time with an error bar, since the bar takes
        // room from the layout.
        for (const bool withErrorBar : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withErrorBar ? ", with the error bar" : ""));
            c.open();
            if (withErrorBar)
                messenger.showErrorSnackBar(AppTexts::failureSyncAssignments(), QStringLiteral("HTTP 503"));
            EXPECT_EQ(problems(), QStringList());
            // Back to log-in between runs; ten minutes on the clock lets the error bar expire
            // before the next case.
            navigator.moveToLogIn();
            services.clock.advance(std::chrono::minutes(10)); // the error bar leaves
            QApplication::processEvents();
        }
    }
}

// Each question and sheet of the app: a modal dialog named by its title or question that describes
// the control it opens on, over a screen left out of the tree until it closes.
TEST_F(ScreenLayout, EveryQuestionAndSheetIsADialogThatHidesTheScreenUnderIt)
{
    services.store().saveAssignment({QStringLiteral("C3"), anna.id, std::nullopt});
    services.store().saveUpload(upload("u1", UploadStatus::error));
    UsbDeviceDescription device;
    device.device.identifier = QStringLiteral("1");
    device.product = QStringLiteral("Tavrick_C3");
    const struct {
        const char* name;
        std::function<void()> open;
        QString dialog;
        QString description;
        QString behind;
    } cases[] = {
        {"log-out question",
         [&] {
             openMain(2);
             button(AppTexts::logOut())->click();
         },
         AppTexts::sureSignOut(), AppTexts::sureSignOut(), AppTexts::logOut()},
        {"delete-all question",
         [&] {
             openMain(2);
             button(AppTexts::deleteAllAsiFiles())->click();
         },
         AppTexts::sureDeleteAllUploads(), AppTexts::sureDeleteAllUploads(), AppTexts::deleteAllAsiFiles()},
        {"inactivity question",
         [&] {
             openMain(0);
             navigator.showPlainDialog([] { return new AutorunInactivityDialog([] {}); });
         },
         AppTexts::autoRunDisabled(), AppTexts::autoRunDisabled(), AppTexts::sensors()},
        {"cloud assignments notice",
         [&] {
             openMain(0);
             navigator.showPlainDialog([] { return new CloudAssignmentsDialog(); });
         },
         AppTexts::cloudAssignmentsTitle(), AppTexts::cloudAssignmentsBody(), AppTexts::sensors()},
        {"sensor sheet",
         [&] {
             openMain(0);
             link.publish({ScanResult{QStringLiteral("Tavrick_C3"), device, std::nullopt}});
             QApplication::processEvents();
             clickMore(QStringLiteral("C3"));
         },
         anna.name(), anna.name(), AppTexts::sensors()},
        {"upload sheet",
         [&] {
             openMain(1);
             clickMore(QStringLiteral("SENSOR1"));
         },
         anna.name(), anna.name(), AppTexts::uploads()},
        {"error details",
         [&] {
             openMain(2);
             navigator.showErrorDetails(AppTexts::genericErrorMsg(), QStringLiteral("HTTP 500"));
         },
         AppTexts::genericErrorMsg(), AppTexts::genericErrorMsg(), AppTexts::logOut()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        QApplication::processEvents();
        OverlayRoute* overlay = nullptr;
        for (auto* shown : view->findChildren<OverlayRoute*>()) {
            if (shown->isVisible())
                overlay = shown;
        }
        ASSERT_NE(overlay, nullptr);
        // The overlay must present itself as a dialog named by the expected title or question.
        EXPECT_EQ(accessibleSummary(overlay), QStringLiteral("Dialog|%1||").arg(c.dialog));
        // Focus must start inside the dialog, on a control whose accessible description gives the
        // expected text.
        QWidget* first = window.focusWidget();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(overlay->isAncestorOf(first));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(first)->text(QAccessible::Description), c.description);
        QWidget* behind = control(c.behind);
        ASSERT_NE(behind, nullptr);
        // While the dialog is open, the control behind it must not be reachable by walking down
        // from the window's accessible interface.
        EXPECT_FALSE(isListedUnderItsWindow(behind)) << "the screen under it is left out";

        // The dialog is closed, and the app is sent back to log-in so the next case starts from a
        // fresh main page.
        overlay->close();
        EXPECT_TRUE(isListedUnderItsWindow(behind)) << "and back once it closes";
        navigator.moveToLogIn();
    }
}

// The settings scrolled to their end: Tab from the rail goes on to "Log out" at the top of the
// tab, which the view must then show.
TEST_F(ScreenLayout, TabFromTheRailIntoAScrolledTabShowsTheControlItFocuses)
{
    for (const QSize size : {QSize(320, 400), QSize(480, 500)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        window.resize(size);
        MainPage* page = openMain(2);
        QScrollArea* settings = nullptr;
        // The settings view is the visible scroll area whose content holds "Log out".
        for (auto* view : page->findChildren<QScrollArea*>()) {
            if (view->isVisible() && view->widget()->isAncestorOf(button(QStringLiteral("Log out"))))
                settings = view;
        }
        ASSERT_NE(settings, nullptr);
        // Scrolled to the end, so "Log out" at the top is out of view before tabbing starts.
        settings->verticalScrollBar()->setValue(settings->verticalScrollBar()->maximum());
        ASSERT_FALSE(shownWhole(button(QStringLiteral("Log out"))));

        page->rail()->destination(2)->setFocus(Qt::TabFocusReason);
        // At most five presses of Tab, stopping as soon as focus enters the settings view.
        for (int press = 0; press < 5 && !settings->isAncestorOf(QApplication::focusWidget()); ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

        ASSERT_EQ(QApplication::focusWidget(), button(QStringLiteral("Log out")));
        // The focused button must have been scrolled fully into view.
        EXPECT_TRUE(shownWhole(QApplication::focusWidget()));
        navigator.moveToLogIn();
    }
}

} // namespace
