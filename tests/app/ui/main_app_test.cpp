/*
 * Runs MainApp inside a main window. The fixture registers the services it attaches to, and
 * start() builds it with recording start-up services that throw at one named call. The tests cover
 * attachment for as long as the root lives, the retry shown for a survivable error, the failure
 * window followed by the crash rules for a fatal one, theme and pixel fonts, logging of sizes and
 * lifecycle, and the error bar taking room from the screen.
 */
#include "app/main_app.h"

#include "app/app_colors.h"
#include "app/app_cubit.h"
#include "app/app_delegate.h"
#include "app/app_lifecycle_listener.h"
#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "app/navigator_view.h"
#include "app/route_observer.h"
#include "app/snack_bar_host_view.h"
#include "features/common/pages/splash/splash_page.h"
#include "features/common/ui/generic/generic_refresh_container.h"
#include "services/generic/crash/uncaught_error_handler.h"
#include "start/register_instances.h"
#include "start/service_registry.h"
#include "start/start_up_failure_window.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/recording_error_handler.h"
#include "support/recording_start_up_services.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{

// An error at start-up that the crash rules let the app survive.
const QString survivableError = QStringLiteral("HttpException: Connection refused");

// The root of the UI in a main window over a registry with the services it attaches to. Its
// start-up screen fails at the sensor link (with a survivable error unless told otherwise), so
// no route is built from the table.
struct MainAppTest : ::testing::Test {
    MainAppTest()
    {
        // The messenger is registered before the navigator, which works because
        // errorDetailsThrough looks the navigator up only when DETAILS is pressed.
        registry.add(std::make_unique<RouteObserver>());
        registry.add(std::make_unique<AppMessenger>(errorDetailsThrough(registry)));
        registry.add(std::make_unique<AppNavigator>());
        registry.add(std::make_unique<AppCubit>());
    }
    MainApp& start(const QString& failingCall = QStringLiteral("initSensorLink"),
                   const QString& failureText = survivableError)
    {
        // failingCall names the start-up step that throws and failureText is its error text.
        auto services = std::make_unique<RecordingStartUpServices>();
        services->failingCall = failingCall;
        services->failureText = failureText;
        app = new MainApp(registry, std::move(services), &window);
        // The window takes ownership of the root, so the tests that delete app also remove it from
        // the window.
        window.setCentralWidget(app);
        window.resize(750, 600);
        window.show();
        // Lets the start-up screen run its steps up to the failing one before the test looks.
        QApplication::processEvents();
        return *app;
    }

    // Saved before any test changes the application font, so it can be put back.
    const QFont systemFont = QApplication::font();
    FakeClock clock;
    ServiceRegistry registry{clock};
    RecordingErrorHandler errors;
    QMainWindow window;
    MainApp* app = nullptr;
};

} // namespace

TEST_F(MainAppTest, StartsOnTheStartUpScreenAndAttachesTheNavigatorAndMessengerWhileItLives)
{
    start();
    EXPECT_EQ(app->navigator()->routeNames(), QStringList{"Splash"});
    EXPECT_NE(qobject_cast<SplashPage*>(app->navigator()->currentPage()), nullptr);
    EXPECT_TRUE(registry.get<AppNavigator>().isAttached());
    EXPECT_TRUE(registry.get<AppMessenger>().isAttached());

    // Deleting the root detaches the navigator and the messenger; both stay registered.
    delete app;
    EXPECT_FALSE(registry.get<AppNavigator>().isAttached());
    EXPECT_FALSE(registry.get<AppMessenger>().isAttached());
}

TEST_F(MainAppTest, AFailedStartUpStepTheAppSurvivesIsShownWithARetry)
{
    start();
    // The survivable error reaches the error handler once, and the window stays up with a retry.
    EXPECT_EQ(errors.errors, QStringList{survivableError});
    EXPECT_TRUE(window.isVisible());
    auto* page = qobject_cast<SplashPage*>(app->navigator()->currentPage());
    ASSERT_NE(page, nullptr);
    GenericRefreshContainer* container = page->refreshContainer();
    EXPECT_EQ(container->errorMessage()->text(), AppTexts::genericErrorMsg());
    EXPECT_TRUE(container->retryButton()->isVisible());
    EXPECT_EQ(container->retryButton()->text(), "Retry");
}

using MainAppDeathTest = MainAppTest;

TEST_F(MainAppDeathTest, AFatalStartUpStepShowsTheFailureWindowBeforeTheCrashRulesEndTheProcess)
{
    // Plays the crash rules of a fatal error: the process ends at once.
    struct EndingErrorHandler final : UncaughtErrorHandler {
        void handleFrameworkError(const FrameworkError&) override {}
        void handleAppError(const QString& error, const QString&) override
        {
            std::fprintf(stderr, "crash rules: %s\n", error.toUtf8().constData());
            std::_Exit(10);
        }
        void reportUnexpectedError(const QString&, const QString&, const QString&) override {}
        void log(const QString&) override {}
        void setUserId(const std::optional<QString>&) override {}
    };
    // Plays the user who reads the failure window (the app's window gone) and closes it.
    struct FailureWindowReader final : QObject {
        QMainWindow* appWindow = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* box = qobject_cast<QMessageBox*>(watched);
            // Watches every object's events and acts only on the show of the failure window, found
            // by its object name.
            if (event->type() == QEvent::Show && box && box->objectName() == StartUpFailureWindow::name) {
                std::fprintf(stderr, "failure window: %s | %s | app window %s\n",
                             box->windowTitle().toUtf8().constData(), box->detailedText().toUtf8().constData(),
                             appWindow->isVisible() ? "visible" : "hidden");
                // Queued so the rejection happens after the show completes; rejecting fires
                // finished, which hands the error to the hooks.
                QMetaObject::invokeMethod(box, &QMessageBox::reject, Qt::QueuedConnection);
            }
            // False lets each event go on to its target.
            return false;
        }
    };
    // The block runs in a child process. The expected output needs the failure-window line, with
    // the app window already hidden, before the crash-rules line; if exec ever returned, the child
    // would exit with 1 or 3, never 10, and the check fails.
    EXPECT_EXIT(
        {
            EndingErrorHandler crashRules;
            ErrorHooks::install(&crashRules);
            FailureWindowReader reader;
            reader.appWindow = &window;
            qApp->installEventFilter(&reader);
            // A first run whose firmware package cannot be copied.
            start(QStringLiteral("keepFirmwarePackage"), QString());
            std::_Exit(QCoreApplication::exec() == 1 ? 1 : 3);
        },
        ::testing::ExitedWithCode(10),
        "failure window: Tavrick Sync could not start \\| keepFirmwarePackage failed \\| app window hidden.*"
        "crash rules: keepFirmwarePackage failed");
}

TEST_F(MainAppTest, AppliesTheThemeWithPixelFontsWhateverTheSystemTextSize)
{
    // A 30-point system font shows the app's fonts are set in pixels: a label still gets 14 pixels
    // in the theme's family.
    QFont large = systemFont;
    large.setPointSize(30);
    QApplication::setFont(large);
    start();
    auto* text = new QLabel(QStringLiteral("text"), app);
    text->show();
    text->ensurePolished();

    EXPECT_EQ(window.palette().color(QPalette::Window), QColor::fromRgba(AppColors::pageBackground));
    EXPECT_EQ(text->font().pixelSize(), 14);
    EXPECT_EQ(text->font().family(), "Roboto");

    delete app;
    // The application's own font is back once the root is deleted.
    EXPECT_EQ(QApplication::font(), large) << "the application's own font comes back with the root";
    QApplication::setFont(systemFont);
}

TEST_F(MainAppTest, LogsTheScreenSizeOnEveryBuildOfTheFrame)
{
    LogCapture log;
    start();
    // The resize rebuilds the frame, so the last line holds the new size and an earlier one the
    // first 750 x 600.
    window.resize(800, 640);
    QApplication::processEvents();

    const QStringList lines = log.lines(QStringLiteral("App"));
    EXPECT_TRUE(lines.contains("App FINE Device size 750.0 x 600.0")) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), "App FINE Device size 800.0 x 640.0");
}

TEST_F(MainAppTest, WritesTheLifecycleNoticesOnLoggerApp)
{
    start();
    AppLifecycleListener* lifecycle = app->delegate()->lifecycle();
    // From a known state, whatever the window system told the app so far.
    lifecycle->handleState(Qt::ApplicationHidden);
    LogCapture log;
    for (Qt::ApplicationState state : {Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationHidden,
                                       Qt::ApplicationInactive, Qt::ApplicationActive})
        lifecycle->handleState(state);

    EXPECT_EQ(log.lines(QStringLiteral("App")),
              (QStringList{"App FINE app resumed", "App FINE app paused", "App FINE app resumed"}));
}

TEST_F(MainAppTest, TheErrorBarTakesRoomFromTheScreenAndCoversNoneOfItsControls)
{
    start();
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    auto* password = new QLineEdit();
    column->addWidget(password);
    column->addStretch(1);
    auto* skip = new QPushButton(QStringLiteral("Skip")); // at the bottom, where the bar shows
    column->addWidget(skip);
    // The route ignores its arguments and always shows the one page.
    app->navigator()->addRoute(QStringLiteral("Form"), [page](const std::any&) { return BuiltRoute{page, {}}; });
    app->navigator()->replaceAll(QStringLiteral("Form"), {});
    // Maps a widget's rectangle into window coordinates, so nested widgets can be compared with
    // the bar.
    const auto inWindow = [this](const QWidget* widget) {
        return QRect(widget->mapTo(&window, QPoint()), widget->size());
    };

    // A narrow size, where the message may wrap, and a wide one.
    for (const QSize size : {QSize(320, 400), QSize(750, 600)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        window.resize(size);
        registry.get<AppMessenger>().showErrorSnackBar(QStringLiteral("The e-mail address or the password is wrong."),
                                                       QStringLiteral("HTTP 400"));
        QApplication::processEvents();

        const QRect bar = inWindow(app->snackBars());
        ASSERT_TRUE(app->snackBars()->isVisible());
        EXPECT_EQ(bar.bottom(), inWindow(app).bottom()) << "along the bottom of the window";
        // At least the height its width needs, so the message is not cut off.
        EXPECT_GE(bar.height(), app->snackBars()->heightForWidth(bar.width())) << "its message whole";
        for (const QWidget* control : {static_cast<QWidget*>(password), static_cast<QWidget*>(skip)})
            EXPECT_FALSE(inWindow(control).intersects(bar)) << inWindow(control).y() << " under the bar at " << bar.y();
        EXPECT_LE(inWindow(page).bottom(), bar.top()) << "the screen gave it room";

        // One minute passes the bar's 10-second duration for an error with details, so it hides.
        clock.advance(std::chrono::minutes(1));
        QApplication::processEvents();
        EXPECT_FALSE(app->snackBars()->isVisible());
        // With the bar gone, the page reaches the bottom of the root again.
        EXPECT_EQ(inWindow(page).bottom(), inWindow(app).bottom()) << "and has it back once it left";
    }
}
