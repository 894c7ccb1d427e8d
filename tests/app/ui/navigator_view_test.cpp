/*
 * Tests how the app's navigator, dialogs, sheets and snack bars behave on screen, using a real
 * NavigatorView and SnackBarHostView that AppNavigator and AppMessenger are attached to through a
 * ServiceRegistry. The fixture registers routes whose builders record a PageCubit per built page
 * in `holders`, so tests can check that state holders close when their route leaves the stack and
 * are deleted with their page. A FakeClock drives snack-bar timing, so durations are stepped
 * exactly rather than waited out. Focus tests first activate the window and may re-register routes
 * as form pages before navigating.
 */
#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/navigator_view.h"
#include "app/route_observer.h"
#include "app/snack_bar_host_view.h"
#include "features/common/ui/generic/overlay_route.h"
#include "features/common/ui/semi_custom/plain_back_bar.h"
#include "features/common/utils/cubit.h"
#include "start/register_instances.h"
#include "start/service_registry.h"
#include "support/accessible_summary.h"
#include "support/fake_clock.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

// A state holder for each page built by the fixture's named routes; the tests only read whether it
// is closed and whether it still exists.
class PageCubit final : public Cubit<int>
{
public:
    PageCubit() : Cubit(0) {}
};

// A main window with the navigator and the snack-bar host attached to the registry's services.
struct Ui : ::testing::Test {
    // The views go into the layout and get their routes and home before the navigator and
    // messenger are attached, and events are processed after show() so the window is laid out
    // before any test runs.
    Ui()
    {
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigatorView);
        layout->addWidget(snackBars); // as the root of the UI lays it out
        // Each builder makes a fresh PageCubit and a label showing the route name. Parenting the
        // cubit to the page deletes it with the page, and `holders` keeps build order, so
        // holders[0] is the first page built.
        for (const char* name : {"LogIn", "Onboarding", "Main", "Dev", "AssignAthlete"}) {
            navigatorView->addRoute(QString::fromLatin1(name), [this, name](const std::any&) {
                auto* cubit = new PageCubit();
                holders.push_back(cubit);
                auto* page = new QLabel(QString::fromLatin1(name));
                cubit->setParent(page);
                // The cubit is handed over as the page's state holder; the tests expect it to be
                // closed once its route leaves the stack.
                return BuiltRoute{page, {cubit}};
            });
        }
        // The home page has no holder, so `holders` counts only pages built from the named routes.
        navigatorView->setHome(QStringLiteral("Splash"), BuiltRoute{new QLabel(QStringLiteral("Splash")), {}});
        navigator.attach(navigatorView);
        messenger.attach(snackBars);
        window.show();
        QApplication::processEvents();
    }
    // A page of controls named `names` ("field:" makes a text field) under the route `name`; a page
    // with a back bar goes back by popping.
    void addFormRoute(const QString& name, const QStringList& names, bool backBar = false)
    {
        // Also used for names the constructor already registered, such as "LogIn"; the focus tests
        // rely on this later builder producing the page.
        navigatorView->addRoute(name, [this, names, backBar](const std::any&) {
            auto* page = new QWidget();
            auto* column = new QVBoxLayout(page);
            // The back bar's callback pops the navigator, so activating it leaves the page the
            // same way navigator.pop() does.
            if (backBar)
                column->addWidget(new PlainBackBar(
                    QString(), [this] { navigator.pop(); }, page));
            for (const QString& control : names) {
                // "field:Email" becomes a prefilled QLineEdit whose accessible name is "Email",
                // since mid(6) drops the six characters of "field:"; any other name becomes a
                // button with that text and name.
                QWidget* widget = control.startsWith(QLatin1String("field:"))
                                      ? static_cast<QWidget*>(new QLineEdit(QStringLiteral("ada@example.com")))
                                      : new QPushButton(control);
                widget->setAccessibleName(control.startsWith(QLatin1String("field:")) ? control.mid(6) : control);
                column->addWidget(widget);
            }
            // No state holders, so form pages never add to `holders`.
            return BuiltRoute{page, {}};
        });
    }
    void activate()
    {
        window.activateWindow();
        // The focus tests read QApplication::focusWidget(), which reflects focus changes only
        // while the window is active. A failed ASSERT here returns from this helper only, not from
        // the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    static QString focused()
    {
        QWidget* focus = QApplication::focusWidget();
        // Returns "nothing" instead of an empty name, so a failed focus check prints something
        // readable.
        return focus ? focus->accessibleName() : QStringLiteral("nothing");
    }
    QWidget* control(const QString& name) const
    {
        // Searches only the page on top of the stack, matching by accessible name; it returns
        // nullptr when no control matches.
        for (QWidget* widget : navigatorView->currentPage()->findChildren<QWidget*>())
            if (widget->accessibleName() == name)
                return widget;
        return nullptr;
    }
    // Overlays are children of the navigator view and stay there while hidden, so this list can
    // include closed ones.
    QList<OverlayRoute*> overlays() const { return navigatorView->findChildren<OverlayRoute*>(); }
    QList<OverlayRoute*> visibleOverlays() const
    {
        QList<OverlayRoute*> result;
        for (auto* overlay : overlays())
            if (overlay->isVisible())
                result << overlay;
        return result;
    }

    // Members initialise in declaration order: the registry needs the clock, the navigator view
    // needs the window as its parent, and the snack-bar host needs both the clock and the
    // navigator view.
    FakeClock clock;
    ServiceRegistry registry{clock};
    QWidget window;
    NavigatorView* navigatorView = new NavigatorView(&window);
    SnackBarHostView* snackBars = new SnackBarHostView(clock, *navigatorView, &window);
    // The registry owns the navigator and the messenger; these references stay valid for as long
    // as the fixture's registry exists.
    AppNavigator& navigator = registry.add(std::make_unique<AppNavigator>());
    AppMessenger& messenger = registry.add(std::make_unique<AppMessenger>(errorDetailsThrough(registry)));
    // QPointer turns null when its cubit is deleted, which is how the tests detect deletion.
    QList<QPointer<PageCubit>> holders;
};

// Three pushes build holders 0 to 2; moveToMain replaces the whole stack and builds holder 3 for
// Main.
TEST_F(Ui, MoveToMainFromADeepStackLeavesOneRouteAndClosesTheOldStateHolders)
{
    navigator.moveToLogIn();
    navigator.goToDev();
    navigator.goToAssignAthlete(7);
    ASSERT_EQ(navigatorView->routeNames(), (QStringList{"LogIn", "Dev", "AssignAthlete"}));
    // Copied before moveToMain, so `old` holds exactly the three replaced pages.
    const QList<QPointer<PageCubit>> old = holders;

    navigator.moveToMain();

    EXPECT_EQ(navigatorView->routeNames(), QStringList{"Main"});
    // Closing happens straight away, while deleting the pages is deferred.
    for (const auto& holder : old)
        EXPECT_TRUE(holder->isClosed());
    EXPECT_FALSE(holders.last()->isClosed());
    // Runs the pending deleteLater calls, so the replaced pages and their cubits are destroyed and
    // the QPointers in `old` become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& holder : old)
        EXPECT_TRUE(holder.isNull()); // deleted with their pages
    EXPECT_EQ(qobject_cast<QLabel*>(navigatorView->currentPage())->text(), "Main");
}

TEST_F(Ui, AMoveToTheRouteOnTopIsIgnored)
{
    navigator.moveToMain();
    // The second call builds nothing, because Main is already on top.
    navigator.moveToMain(); // a double click
    EXPECT_EQ(navigatorView->routeNames(), QStringList{"Main"});
    ASSERT_EQ(holders.size(), 1) << "built once";
    EXPECT_FALSE(holders[0]->isClosed());

    navigator.goToDev();
    navigator.moveToMain(); // "Main" lies below "Dev": a new stack
    EXPECT_EQ(navigatorView->routeNames(), QStringList{"Main"});
    // Main (0), Dev (1) and the new Main (2): moving to a route that lies below the top rebuilds
    // it instead of reusing it.
    ASSERT_EQ(holders.size(), 3);
    EXPECT_TRUE(holders[0]->isClosed());
    EXPECT_FALSE(holders[2]->isClosed());
}

TEST_F(Ui, GoToDevKeepsTheRoutesBelowAndPopClosesOnlyTheTop)
{
    navigator.moveToMain();
    navigator.goToDev();
    EXPECT_EQ(navigatorView->routeNames(), (QStringList{"Main", "Dev"}));
    navigator.pop();
    EXPECT_EQ(navigatorView->routeNames(), QStringList{"Main"});
    // Popping closes only Dev, the route on top.
    EXPECT_TRUE(holders[1]->isClosed());
    EXPECT_FALSE(holders[0]->isClosed());
}

// The observer notifies a subscribed route when another is pushed over it ("covered") or popped
// off it ("shown again"). Trace: Dev covers Main; AssignAthlete covers Dev; the pop shows Dev
// again; Dev unsubscribes, so the next push and pop reach nobody; the last pop shows Main again.
// Main hears nothing when AssignAthlete is pushed, because only the route directly below is told.
TEST_F(Ui, TheRouteObserverTellsTheCoveredRouteOfEachPushAndPop)
{
    struct Page final : RouteAware {
        void didPushNext() override { events << "covered"; }
        void didPopNext() override { events << "shown again"; }
        QStringList events;
    };
    RouteObserver observer;
    navigatorView->setObserver(&observer);
    Page main;
    Page dev;
    observer.subscribe(main, QStringLiteral("Main"));
    observer.subscribe(dev, QStringLiteral("Dev"));
    navigator.moveToMain();

    navigator.goToDev();
    navigator.goToAssignAthlete(7);
    navigator.pop();
    observer.unsubscribe(dev);
    navigator.goToAssignAthlete(8);
    navigator.pop();
    navigator.pop();

    EXPECT_EQ(main.events, (QStringList{"covered", "shown again"}));
    EXPECT_EQ(dev.events, (QStringList{"covered", "shown again"})) << "nothing after unsubscribing";
}

// Both push and replaceAll throw std::logic_error for a name without a builder, and the stack and
// Main's holder are left as they were.
TEST_F(Ui, AnUnknownRouteFailsWithItsNameAndLeavesTheStack)
{
    navigator.moveToMain();
    try {
        navigatorView->push(QStringLiteral("Nowhere"), {});
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Unknown route [Nowhere]");
    }
    EXPECT_THROW(navigatorView->replaceAll(QStringLiteral("Settings"), {}), std::logic_error);
    EXPECT_EQ(navigatorView->routeNames(), QStringList{"Main"});
    EXPECT_FALSE(holders[0]->isClosed());
}

// "no" dismisses the question without calling the action. "yes" hides the dialog before the action
// runs, so a dialog the action opens is parented to the navigator view rather than nested in the
// first one.
TEST_F(Ui, SureDialogNoCallsNothingAndYesClosesBeforeActing)
{
    int calls = 0;
    navigator.showSureDialog(QStringLiteral("Are you sure?"), [&] { ++calls; });
    ASSERT_EQ(visibleOverlays().size(), 1);
    QTest::mouseClick(visibleOverlays()[0]->findChild<QPushButton*>(QStringLiteral("no")), Qt::LeftButton);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(visibleOverlays().isEmpty());

    OverlayRoute* first = nullptr;
    bool firstVisibleDuringAction = true;
    // `first` is captured by reference and assigned at the next step, before the click, so the
    // action sees the first dialog.
    navigator.showSureDialog(QStringLiteral("Delete?"), [&] {
        firstVisibleDuringAction = first->isVisible();
        navigator.showPlainDialog([] { return new QLabel(QStringLiteral("second")); });
    });
    first = visibleOverlays().value(0);
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("yes")), Qt::LeftButton);
    EXPECT_FALSE(firstVisibleDuringAction);
    ASSERT_EQ(visibleOverlays().size(), 1);
    EXPECT_EQ(visibleOverlays()[0]->parentWidget(), navigatorView); // over the screen, not the old dialog
}

TEST_F(Ui, PostFrameDialogAppearsOnlyAfterTheFrame)
{
    // The second argument defers building the dialog until events are processed; until then not
    // even a hidden overlay exists.
    navigator.showPlainDialog([] { return new QLabel(QStringLiteral("later")); }, true);
    EXPECT_TRUE(overlays().isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(visibleOverlays().size(), 1);
}

// The window is 600 high and the navigator view takes its full height while no snack bar shows, so
// the 90% cap gives 540. Content 2000 high is cut to 540 with a scroll range of 2000 - 540 = 1460;
// content 200 high keeps 200 with a range of 0.
TEST_F(Ui, SheetIsCappedAtNinetyPercentOfTheScreenHeight)
{
    struct Case {
        const char* name;
        int contentHeight;
        int expectedHeight;
    };
    const Case cases[] = {{"short content keeps its height", 200, 200},
                          {"tall content is capped and scrolls", 2000, 540}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* content = new QWidget();
        content->setFixedHeight(c.contentHeight);
        navigator.showSheet([content] { return content; });
        QApplication::processEvents();
        QWidget* frame = content;
        // Walks up from the content to the sheet's frame, which is found by its object name
        // "overlayFrame".
        while (frame && frame->objectName() != QLatin1String("overlayFrame"))
            frame = frame->parentWidget();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->height(), c.expectedHeight);
        // The sheet sits at the bottom of the navigator view and spans its full width.
        EXPECT_EQ(frame->geometry().bottom(), navigatorView->height() - 1);
        EXPECT_EQ(frame->width(), navigatorView->width());
        auto* view = frame->findChild<QScrollArea*>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->verticalScrollBar()->maximum(), c.contentHeight - c.expectedHeight);
        // Each case closes its sheet so the next one starts with no open overlay.
        OverlayRoute::closeFrom(content);
    }
}

// Bars queue, and each starts its own duration when it shows. A plain error lasts 4000 ms, an
// error with details 10000 ms and an info bar 4000 ms. Cumulative times: 0 and 3999 show "first",
// 4000 and 13999 show "second", 14000 and 17999 show "third", and 18000 shows nothing.
TEST_F(Ui, SnackBarsQueueInOrderWithTheirDurations)
{
    messenger.showErrorSnackBar(QStringLiteral("first"));
    messenger.showErrorSnackBar(QStringLiteral("second"), QStringLiteral("details"));
    messenger.showInfoSnackBar(QStringLiteral("third"));
    struct Step {
        int advanceMs;
        const char* shown;
    };
    const Step steps[] = {{0, "first"}, {3999, "first"}, {1, "second"}, {9999, "second"},
                          {1, "third"}, {3999, "third"}, {1, ""}};
    for (const Step& step : steps) {
        clock.advance(std::chrono::milliseconds(step.advanceMs));
        SCOPED_TRACE(step.shown);
        EXPECT_EQ(snackBars->currentText(), QString::fromLatin1(step.shown));
        // An empty expected text means the bar must be hidden at that step.
        EXPECT_EQ(snackBars->isVisible(), *step.shown != '\0');
    }
}

// Only a bar with details shows the DETAILS action. Four seconds are advanced so the first bar's
// time has run out before the second one is requested.
TEST_F(Ui, DetailsActionOpensTheRedSheetWithTheSameTexts)
{
    messenger.showErrorSnackBar(QStringLiteral("Upload failed"));
    EXPECT_FALSE(snackBars->actionButton()->isVisible());
    clock.advance(std::chrono::seconds(4));
    messenger.showErrorSnackBar(QStringLiteral("Upload failed"), QStringLiteral("HTTP 500 <b>raw</b>"));
    ASSERT_TRUE(snackBars->actionButton()->isVisible());
    EXPECT_EQ(snackBars->actionButton()->text(), "DETAILS");
    // Clicking DETAILS hides the bar and opens a sheet with the same message and details.
    QTest::mouseClick(snackBars->actionButton(), Qt::LeftButton);
    EXPECT_FALSE(snackBars->isVisible());
    ASSERT_EQ(visibleOverlays().size(), 1);
    EXPECT_EQ(visibleOverlays()[0]->kind(), OverlayRoute::Kind::sheet);
    auto* message = visibleOverlays()[0]->findChild<QLabel*>(QStringLiteral("errorMessage"));
    auto* details = visibleOverlays()[0]->findChild<QLabel*>(QStringLiteral("errorDetails"));
    ASSERT_TRUE(message && details);
    EXPECT_EQ(message->text(), "Upload failed");
    EXPECT_EQ(details->text(), "HTTP 500 <b>raw</b>");
    // Plain text format shows the markup in the details literally instead of rendering it.
    EXPECT_EQ(details->textFormat(), Qt::PlainText);
}

// A new page focuses its first control: Email on LogIn, with none of its prefilled text selected,
// and Sensors on Main. A popped-to page gets back the control that last had focus; if that control
// was deleted while covered, focus falls back to the page's first control.
TEST_F(Ui, ANewPageStartsOnItsFirstControlAndAPoppedOneGetsItsFocusBack)
{
    addFormRoute(QStringLiteral("LogIn"), {QStringLiteral("field:Email"), QStringLiteral("Login")});
    addFormRoute(QStringLiteral("Main"), {QStringLiteral("Sensors"), QStringLiteral("Assign"), QStringLiteral("More")});
    addFormRoute(QStringLiteral("AssignAthlete"), {QStringLiteral("Assign athlete")}, true);
    activate();

    navigator.moveToLogIn();
    EXPECT_EQ(focused(), "Email");
    EXPECT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget())->selectedText().isEmpty());
    navigator.moveToMain();
    EXPECT_EQ(focused(), "Sensors");

    // Assign is given focus before the push, so the pop has something to restore.
    control(QStringLiteral("Assign"))->setFocus(Qt::TabFocusReason);
    navigator.goToAssignAthlete(7);
    EXPECT_EQ(focused(), "Back");
    // Escape on a page with a back bar pops it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(navigatorView->routeNames(), QStringList{"Main"}) << "Escape leaves a page with a back control";
    EXPECT_EQ(focused(), "Assign") << "back where it was";

    QWidget* assign = control(QStringLiteral("Assign"));
    navigator.goToAssignAthlete(7);
    // Deletes Assign while AssignAthlete covers Main, so the pop cannot restore it.
    delete assign;
    navigator.pop();
    EXPECT_EQ(focused(), "Sensors") << "what had the focus went: the first control of the page";
}

// The error bar outlives its duration while its action has keyboard focus or the pointer is over
// it, and hides as soon as both are gone once the time has passed. When opening the details starts
// from a text field, closing them puts focus on the next control instead of the field, and the
// field's text is left unchanged.
TEST_F(Ui, TheErrorBarStaysWhileItHoldsTheFocusOrThePointerAndLeavesNoFocusInAField)
{
    addFormRoute(QStringLiteral("LogIn"), {QStringLiteral("field:Email"), QStringLiteral("Login")});
    activate();
    navigator.moveToLogIn();
    ASSERT_EQ(focused(), "Email");

    messenger.showErrorSnackBar(QStringLiteral("Sign-in failed"), QStringLiteral("HTTP 400"));
    EXPECT_EQ(accessibleSummary(snackBars), "AlertMessage|Sign-in failed||") << "an alert that says its message";
    snackBars->actionButton()->setFocus(Qt::TabFocusReason); // Tab from the field to DETAILS
    // One minute is far beyond the error duration, so only the focus on DETAILS keeps the bar
    // shown.
    clock.advance(std::chrono::minutes(1));
    EXPECT_TRUE(snackBars->isVisible()) << "not gone under the keyboard";
    control(QStringLiteral("Login"))->setFocus(Qt::BacktabFocusReason);
    EXPECT_FALSE(snackBars->isVisible()) << "gone once the focus left it after its time";
    EXPECT_EQ(focused(), "Login");

    messenger.showErrorSnackBar(QStringLiteral("Sign-in failed"), QStringLiteral("HTTP 400"));
    // The Enter and Leave events are sent directly to the bar to stand for the pointer moving onto
    // and off it.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(snackBars, &enter);
    clock.advance(std::chrono::minutes(1));
    EXPECT_TRUE(snackBars->isVisible()) << "not gone under the pointer";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(snackBars, &leave);
    EXPECT_FALSE(snackBars->isVisible());

    control(QStringLiteral("Email"))->setFocus(Qt::OtherFocusReason);
    messenger.showErrorSnackBar(QStringLiteral("Sign-in failed"), QStringLiteral("HTTP 400"));
    snackBars->actionButton()->setFocus(Qt::TabFocusReason);
    // Space activates the focused DETAILS button, which opens the details sheet.
    QTest::keyClick(snackBars->actionButton(), Qt::Key_Space); // DETAILS
    ASSERT_EQ(visibleOverlays().size(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(visibleOverlays().isEmpty());
    EXPECT_EQ(focused(), "Login") << "the bar came from a text field: a key typed next must not land in it";
    auto* email = qobject_cast<QLineEdit*>(control(QStringLiteral("Email")));
    EXPECT_EQ(email->text(), "ada@example.com");
}

// The bar is exposed as an alert containing its message text and its DETAILS button, and once the
// button has focus, a walk from the window's accessible interface down to the focus finds it.
TEST_F(Ui, TheErrorBarListsItsMessageAndActionAndItsFocusedActionIsInTheTree)
{
    addFormRoute(QStringLiteral("LogIn"), {QStringLiteral("field:Email"), QStringLiteral("Login")});
    activate();
    navigator.moveToLogIn();

    messenger.showErrorSnackBar(QStringLiteral("Sign-in failed"), QStringLiteral("HTTP 400"));
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(snackBars);
    EXPECT_EQ(accessibleSummary(alert), "AlertMessage|Sign-in failed||");
    EXPECT_EQ(childSummaries(alert), (QStringList{"StaticText|Sign-in failed||", "Button|DETAILS||"}));
    EXPECT_TRUE(isListedUnderItsWindow(alert));

    snackBars->actionButton()->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(&window)->focusChild();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(accessibleSummary(focus), "Button|DETAILS||");
    EXPECT_TRUE(isListedUnderItsWindow(focus)) << "found from the window down, as a screen reader finds it";
}

// A bar with page scope belongs to the page on top when it shows and is dropped once another page
// replaces or covers that page or that page is popped; app-wide bars stay. Each case runs the same
// steps with a different way of leaving the page.
TEST_F(Ui, AnErrorBarOfAPageGoesOnceAnotherPageIsOnTopAndAnAppWideOneStays)
{
    const auto pageBar = [this](const char* message) {
        messenger.showErrorSnackBar(QString::fromUtf8(message), std::nullopt, SnackBarRequest::Scope::page);
    };
    const struct {
        const char* name;
        std::function<void()> before;
        std::function<void()> leave;
    } cases[] = {
        {"the whole stack replaced (a successful sign-in)", [this] { navigator.moveToLogIn(); },
         [this] { navigator.moveToOnboarding(); }},
        {"a page pushed over it", [this] { navigator.moveToMain(); }, [this] { navigator.goToDev(); }},
        {"its page popped",
         [this] {
             navigator.moveToMain();
             navigator.goToDev();
         },
         [this] { navigator.pop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        pageBar("The e-mail address or the password is wrong.");
        messenger.showErrorSnackBar(QStringLiteral("Failed to sync assignments in the cloud"));
        // A dialog over the page does not count as leaving it, so the page's bar still shows.
        navigator.showSureDialog(QStringLiteral("Log out?"), [] {});
        EXPECT_EQ(snackBars->currentText(), "The e-mail address or the password is wrong.") << "a dialog is no page";

        c.leave();
        EXPECT_EQ(snackBars->currentText(), "Failed to sync assignments in the cloud") << "the page's bar went";
        // Queued behind the app-wide bar, it shows only after errorDuration and is tied to the
        // page on top at that point.
        pageBar("Firmware loaded"); // waits behind, then belongs to the page on top now
        clock.advance(AppMessenger::errorDuration);
        EXPECT_EQ(snackBars->currentText(), "Firmware loaded");

        messenger.showErrorSnackBar(QStringLiteral("No internet connection"));
        pageBar("Upload failed");
        // The page changes while "Upload failed" waits, so it is dropped and never shows.
        c.before();
        EXPECT_EQ(snackBars->currentText(), "No internet connection");
        clock.advance(AppMessenger::errorDuration);
        EXPECT_EQ(snackBars->currentText(), "") << "a waiting bar of a page that left never shows";
        EXPECT_FALSE(snackBars->isVisible());
    }
}

} // namespace
