/*
 * Runs SplashCubit's start-up sequence against recording services, which log each call by name,
 * and a recording navigator host, which logs each route change, then compares those logs with
 * tables of expected calls. The fixture builds a new cubit over a copy of `setup` on each
 * appStarted, so a table loop changes `setup`, clears the host log and starts again; `services`
 * then points at that copy for reading its calls and stored firmware. Cases cover the order of
 * steps per version code, how firmware is recorded, the route decision and its retry, where
 * failures go (error handler, fatal handler or state), log lines and SplashState's text form.
 */
#include "features/common/pages/splash/splash_cubit.h"

#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "services/generic/crash/crash_rules.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/recording_error_handler.h"
#include "support/recording_navigator_host.h"
#include "support/recording_start_up_services.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace
{

// The first of the two calls logged when a package is kept and then recorded. `firmware` holds
// both in that order, so a case can append the pair or split it around another call.
const QString firmwareCopy = QStringLiteral("keepFirmwarePackage(assets/firmware/appTavrick-0_16_1.zip)");
const QString firmwareSaved =
    QStringLiteral("saveFirmwareInfo(FirmwareInfo(version: 0.16.1, fileName: appTavrick-0_16_1.zip))");
const QStringList firmware = {firmwareCopy, firmwareSaved};
// Every start begins with these four calls before anything depends on the app info. Each
// expectation is this list, then the case's own calls, then hasUserCredentials, where the route
// decision begins.
const QStringList sequenceStart = {"initLocale", "startReachabilityMonitoring", "initSensorLink", "appInfo"};
// The calls one assignment migration makes for a signed-in user. In the table, upgrades from 213
// or below expect it twice, the upgrade from 2200 once, and upgrades from 2209 on not at all.
const QStringList migrateAssignments = {"user", "assignments", "replaceAssignments(2)", "syncAssignments"};

// The signed-in user handed to the services; its email appears in the upgrade's log line.
User ada()
{
    return User{"u1", "ada@example.com", "Ada", "Lovelace"};
}

// A start-up screen's state holder over recording services and a recording navigator.
struct SplashCubitTest : ::testing::Test {
    // Attaching the host first means every route the navigator takes lands in `host.log`. The two
    // stored assignments match the count in replaceAssignments(2), and the stored firmware record
    // is a default that cases override.
    SplashCubitTest()
    {
        navigator.attach(&host);
        setup.storedAssignments = {Assignment{"S1", "a1", std::nullopt}, Assignment{"S2", "a2", std::nullopt}};
        setup.storedFirmware = FirmwareInfo{"0.15.0", "old.zip"};
    }

    // Builds the cubit over a copy of `setup` and runs appStarted to its end.
    SplashCubit& appStarted(SplashCubit::FatalErrorHandler onFatalError = {})
    {
        // Copying `setup` keeps calls from one run out of the next. `services` keeps a raw pointer
        // to the copy because ownership moves into the cubit.
        auto owned = std::make_unique<RecordingStartUpServices>(setup);
        services = owned.get();
        // Replacing the cubit destroys the previous one together with its services copy, which is
        // why `services` is reassigned just above.
        cubit =
            std::make_unique<SplashCubit>(SplashCubit::Services{std::move(owned), navigator, std::move(onFatalError)});
        runTask(cubit->appStarted());
        return *cubit;
    }

    RecordingStartUpServices setup;
    RecordingNavigatorHost host;
    AppNavigator navigator;
    // Its list holds the reports the tests compare as crash-hook reports; tests that expect
    // reports clear it before each case.
    RecordingErrorHandler errors;
    std::unique_ptr<SplashCubit> cubit;
    // Null until the first appStarted, and valid only while `cubit` holds the services it points
    // into.
    RecordingStartUpServices* services = nullptr;
};

// One row of the sequence table: the app info the services return, whether a user is signed in,
// whether firmware information is stored, and the calls expected between appInfo and the route
// decision.
struct SequenceCase {
    const char* name;
    bool firstRun;
    // 1 is what the case "no stored code counts as 1" uses for an app with no stored code.
    int storedCode;
    int currentCode;
    bool withUser;
    bool firmwareStored;
    QStringList expectedAfterAppInfo; // every call after appInfo up to the route decision
};

} // namespace

TEST_F(SplashCubitTest, EachKindOfStartRunsItsStepsInOrderBeforeTheRouteDecision)
{
    // Example: for "upgrade from 2200" the full expectation is the four start calls,
    // saveAppInfo(2300), one assignment migration, both firmware calls, then hasUserCredentials.
    // From 2209 on the migration drops out. When the stored code equals or exceeds the current
    // one, no saveAppInfo is expected and no record is saved, only the copy and a firmwareInfo
    // read.
    const SequenceCase table[] = {
        {"first run", true, 1, 2300, false, false,
         QStringList{"saveAppInfo(2300)"} + firmware + QStringList{"saveShownCloudAssignments", "legacyData"}},
        {"upgrade from 212 with a user", false, 212, 2300, true, true,
         QStringList{"saveAppInfo(2300)", "migrateBelow213"} + migrateAssignments + migrateAssignments + firmware},
        {"upgrade from 212 without a user", false, 212, 2300, false, true,
         QStringList{"saveAppInfo(2300)", "migrateBelow213", "user", "user"} + firmware},
        {"no stored code counts as 1", false, 1, 2300, true, true,
         QStringList{"saveAppInfo(2300)", "migrateBelow213"} + migrateAssignments + migrateAssignments + firmware},
        {"upgrade from 213", false, 213, 2300, true, true,
         QStringList{"saveAppInfo(2300)"} + migrateAssignments + migrateAssignments + firmware},
        {"upgrade from 2200", false, 2200, 2300, true, true,
         QStringList{"saveAppInfo(2300)"} + migrateAssignments + firmware},
        {"upgrade from 2209", false, 2209, 2230, true, true, QStringList{"saveAppInfo(2230)"} + firmware},
        {"upgrade from 2228", false, 2228, 2229, true, true, QStringList{"saveAppInfo(2229)"} + firmware},
        {"upgrade from 2229", false, 2229, 2300, true, true, {"saveAppInfo(2300)", firmwareCopy, "firmwareInfo"}},
        {"same code", false, 2300, 2300, true, true, {firmwareCopy, "firmwareInfo"}},
        {"stored code above the current one", false, 2400, 2300, true, true, {firmwareCopy, "firmwareInfo"}},
        {"cold start that finds no firmware information", false, 2300, 2300, true, false,
         firmware.mid(0, 1) + QStringList{"firmwareInfo"} + firmware.mid(1)},
    };
    for (const SequenceCase& c : table) {
        SCOPED_TRACE(c.name);
        setup.info = AppInfo{c.firstRun, c.storedCode, c.currentCode};
        setup.signedInUser = c.withUser ? std::optional(ada()) : std::nullopt;
        // With no stored record, the last row expects a firmwareInfo read between keeping the
        // package and saving its record.
        setup.storedFirmware = c.firmwareStored ? std::optional(FirmwareInfo{"0.15.0", "old.zip"}) : std::nullopt;
        // The host outlives each cubit, so its log is cleared per case. The services need no
        // clearing because each run gets a new copy.
        host.log.clear();

        appStarted();

        EXPECT_EQ(services->calls, sequenceStart + c.expectedAfterAppInfo + QStringList{"hasUserCredentials"});
        // All cases end on LogIn, since no case here sets credentials, and the state is back to
        // initial after a sequence that succeeds.
        EXPECT_EQ(host.log, QStringList{"replaceAll:LogIn"});
        EXPECT_EQ(cubit->state(), SplashState::initial());
    }
    // Checked once after the loop, because nothing clears the reports inside it: a single report
    // from any case fails the test.
    EXPECT_TRUE(errors.errors.isEmpty());
}

TEST_F(SplashCubitTest, OnlyARealFirmwarePackageIsRecordedAndANewOneIsTakenAtTheNextStart)
{
    using Package = RecordingStartUpServices::Package;
    // The record that saving the shipped package writes. The earlier-version case expects this
    // record to be deleted, and the new-package case expects it to replace the hand-loaded one.
    const FirmwareInfo placeholderRecord{"0.16.1", "appTavrick-0_16_1.zip"};
    const FirmwareInfo handLoaded{"1.2.3", "fw-1_2_3.zip"};
    struct Case {
        const char* name;
        bool firstRun;
        Package package;
        std::optional<FirmwareInfo> recorded;
        QStringList expectedAfterAppInfo;
        std::optional<FirmwareInfo> recordedAfter;
    } table[] = {
        {"first run with only the placeholder", true, Package::placeholderOnly, std::nullopt,
         QStringList{"saveAppInfo(2300)", firmwareCopy, "firmwareInfo", "saveShownCloudAssignments", "legacyData"},
         std::nullopt},
        {"the placeholder recorded by an earlier version is forgotten", false, Package::placeholderOnly,
         placeholderRecord, QStringList{firmwareCopy, "firmwareInfo", "deleteFirmwareInfo"}, std::nullopt},
        {"a package a developer loaded stays", false, Package::placeholderOnly, handLoaded,
         QStringList{firmwareCopy, "firmwareInfo"}, handLoaded},
        {"a new real package replaces what was recorded", false, Package::newRealPackage, handLoaded, firmware,
         placeholderRecord},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // First runs use stored code 1 and the others 2300, equal to the current code, so only
        // first runs save the app info and no migration runs.
        setup.info = AppInfo{c.firstRun, c.firstRun ? 1 : 2300, 2300};
        setup.package = c.package;
        setup.storedFirmware = c.recorded;

        appStarted();

        EXPECT_EQ(services->calls, sequenceStart + c.expectedAfterAppInfo + QStringList{"hasUserCredentials"});
        // Reads the record held by this run's services copy: a deleted record shows as nullopt and
        // a kept one is unchanged.
        EXPECT_EQ(services->storedFirmware, c.recordedAfter);
    }
    EXPECT_TRUE(errors.errors.isEmpty());
}

TEST_F(SplashCubitTest, TheRouteDecisionFollowsCredentialsOnboardingAndTheMigratedMarker)
{
    struct Case {
        const char* name;
        bool credentials;
        bool shownOnboarding;
        bool migrated;
        QStringList decisionCalls;
        QString route;
    } table[] = {
        {"no credentials", false, true, true, {"hasUserCredentials"}, "replaceAll:LogIn"},
        {"onboarding shown", true, true, true, {"hasUserCredentials", "shownOnboarding"}, "replaceAll:Main"},
        {"migrated marker",
         true,
         false,
         true,
         {"hasUserCredentials", "shownOnboarding", "migrated", "saveShownOnboarding"},
         "replaceAll:Main"},
        {"neither", true, false, false, {"hasUserCredentials", "shownOnboarding", "migrated"}, "replaceAll:Onboarding"},
    };
    // Equal stored and current codes make a cold start, so the calls before the decision are only
    // the start calls, the package copy and a firmwareInfo read.
    setup.info = AppInfo{false, 2300, 2300};
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        setup.credentials = c.credentials;
        setup.onboardingShown = c.shownOnboarding;
        setup.migratedMarker = c.migrated;
        host.log.clear();

        appStarted();
        // Slices from hasUserCredentials onward to compare only the decision. Example: for
        // "migrated marker" it reads credentials, the onboarding flag and the marker, then saves
        // the onboarding flag and routes to Main.
        EXPECT_EQ(services->calls.mid(services->calls.indexOf("hasUserCredentials")), c.decisionCalls);
        EXPECT_EQ(host.log, QStringList{c.route});

        // The retry runs the decision alone, not the start-up steps.
        services->calls.clear();
        runTask(cubit->refreshRequested());
        EXPECT_EQ(services->calls, c.decisionCalls);
        // The host log is not cleared before the retry, so it now holds the same route twice.
        EXPECT_EQ(host.log, (QStringList{c.route, c.route}));
    }
}

TEST_F(SplashCubitTest, AFailingStepMakesNoRouteDecisionAndShowsTheErrorWithARetry)
{
    struct Case {
        const char* name;
        bool firstRun;
        int storedCode;
        const char* failingCall;
        // The last logged call; it differs from failingCall where the recorder logs arguments, as
        // with the package copy and saveAppInfo(2300).
        QString lastCall;
    } table[] = {
        {"locale", false, 2300, "initLocale", "initLocale"},
        {"sensor link", false, 2300, "initSensorLink", "initSensorLink"},
        {"preferences", false, 2300, "appInfo", "appInfo"},
        {"firmware copy", true, 1, "keepFirmwarePackage", firmwareCopy},
        {"migration", false, 212, "migrateBelow213", "migrateBelow213"},
        {"saving the version code of an upgrade", false, 2208, "saveAppInfo", "saveAppInfo(2300)"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        setup.info = AppInfo{c.firstRun, c.storedCode, 2300};
        setup.signedInUser = ada();
        setup.failingCall = QString::fromLatin1(c.failingCall);
        errors.errors.clear();
        host.log.clear();

        appStarted();

        // The failing call is the last one logged, so no step after it ran.
        EXPECT_EQ(services->calls.last(), c.lastCall);
        EXPECT_TRUE(host.log.isEmpty());
        // Each failure here is both reported and kept in the state, with the generic message and
        // the failure text "<call> failed" as its detail.
        EXPECT_EQ(errors.errors, QStringList{QString::fromLatin1(c.failingCall) + " failed"});
        EXPECT_EQ(cubit->state(), (SplashState{RefreshStates::Error{AppTexts::genericErrorMsg(),
                                                                    QString::fromLatin1(c.failingCall) + " failed"}}));
        // The retry runs only the decision, which leads to LogIn with no credentials set, although
        // the failed step never finished.
        runTask(cubit->refreshRequested());
        EXPECT_EQ(host.log, QStringList{"replaceAll:LogIn"}) << "the retry still finds a way forward";
    }
}

// Reproduction: a store that could not keep the migrated assignments (a full disk) ended the app.
TEST_F(SplashCubitTest, ReproAMigrationTheStoreCannotKeepShowsTheGenericMessageWithARetry)
{
    // The text the failing call throws; the expected state carries it word for word as the detail
    // under the generic message.
    const QString full = QStringLiteral("Cannot write /data/assignments.box: File too large");
    // Both store calls of the assignment migration, which an upgrade from 2208 with a signed-in
    // user runs once.
    for (const char* failing : {"replaceAssignments", "syncAssignments"}) {
        SCOPED_TRACE(failing);
        setup.info = AppInfo{false, 2208, 2300};
        setup.signedInUser = ada();
        setup.failingCall = QString::fromLatin1(failing);
        setup.failureText = full;
        host.log.clear();
        bool ended = false;

        // The handler only records that it ran. The checks below need it never to run and nothing
        // to reach the crash hooks, unlike the failures of the previous test.
        appStarted([&ended](std::exception_ptr) { ended = true; });

        // startsWith, because replaceAssignments is logged with its count.
        EXPECT_TRUE(services->calls.last().startsWith(QString::fromLatin1(failing)));
        EXPECT_FALSE(ended);
        EXPECT_TRUE(errors.errors.isEmpty());
        EXPECT_TRUE(host.log.isEmpty()) << "no route decision yet";
        EXPECT_EQ(cubit->state(), (SplashState{RefreshStates::Error{AppTexts::genericErrorMsg(), full}}));
        runTask(cubit->refreshRequested());
        EXPECT_EQ(host.log, QStringList{"replaceAll:LogIn"}) << "the retry goes on into the app";
    }
}

TEST_F(SplashCubitTest, AnErrorThatEndsTheAppGoesToTheFatalHandlerInsteadOfTheCrashHooks)
{
    struct Case {
        const char* name;
        QString failureText;
        QStringList fatal;
        QStringList crashHooks;
        SplashState state;
    } table[] = {
        {"fatal", "keepFirmwarePackage failed", {"keepFirmwarePackage failed"}, {}, SplashState::initial()},
        {"spared by the crash rules",
         "HttpException: Connection refused",
         {},
         {"HttpException: Connection refused"},
         SplashState{RefreshStates::Error{AppTexts::genericErrorMsg(), "HttpException: Connection refused"}}},
    };
    // A first run makes keepFirmwarePackage run; it fails with each case's text, and the case name
    // says the crash rules spare the second text.
    setup.info = AppInfo{true, 1, 2300};
    setup.failingCall = QStringLiteral("keepFirmwarePackage");
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        setup.failureText = c.failureText;
        errors.errors.clear();
        // A new list per case, filled only if the fatal handler runs.
        QStringList fatal;

        // CrashRules::describe turns the exception pointer into the text the table compares.
        appStarted([&fatal](std::exception_ptr error) { fatal << CrashRules::describe(error); });

        EXPECT_EQ(fatal, c.fatal);
        EXPECT_EQ(errors.errors, c.crashHooks);
        EXPECT_EQ(cubit->state(), c.state);
        // Neither outcome makes a route decision.
        EXPECT_TRUE(host.log.isEmpty());
    }
}

TEST_F(SplashCubitTest, AFailingSaveOfTheFirstRunIsReportedWithoutStoppingTheSequence)
{
    setup.info = AppInfo{true, 1, 2300};
    setup.failingCall = QStringLiteral("saveAppInfo");
    appStarted();

    // On a first run a failing saveAppInfo is only reported: the firmware record is still saved,
    // the route is taken and the state returns to initial.
    EXPECT_EQ(errors.errors, QStringList{"saveAppInfo failed"});
    EXPECT_TRUE(services->calls.contains(firmwareSaved));
    EXPECT_EQ(host.log, QStringList{"replaceAll:LogIn"});
    EXPECT_EQ(cubit->state(), SplashState::initial());
}

TEST_F(SplashCubitTest, LogsTheStepsOfTheSequence)
{
    struct Case {
        const char* name;
        AppInfo info;
        QStringList lines;
    } table[] = {
        {"first run",
         {true, 1, 2300},
         {"FINE version code = 2300", "INFO First time running the app", "INFO Saving firmware locally",
          "INFO Here is the legacy data that we found: " + LegacyData{}.toString()}},
        {"upgrade",
         {false, 2208, 2300},
         {"FINE version code = 2300", "INFO Old version code 2208 replaced with 2300",
          "INFO Migrating assignments for user ada@example.com", "INFO Saving firmware locally"}},
        {"cold start", {false, 2300, 2300}, {"FINE version code = 2300", "INFO Just a basic cold start"}},
    };
    // Set so the upgrade's migration line can name the user's email.
    setup.signedInUser = ada();
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        setup.info = c.info;
        // A new capture for each case, made before the run and destroyed at the end of the
        // iteration.
        LogCapture log;
        appStarted();
        QStringList expected;
        // lines() is asked for the SplashCubit lines, which are compared with the logger name and
        // a space in front of each level and message.
        for (const QString& line : c.lines)
            expected << "SplashCubit " + line;
        EXPECT_EQ(log.lines(QStringLiteral("SplashCubit")), expected);
    }
}

TEST(SplashState, TextFormAndEquality)
{
    // The initial state is the in-progress refresh state, and equality compares that refresh
    // state, so Success differs.
    EXPECT_EQ(SplashState::initial().toString(), "SplashState(refreshState: RefreshState.inProgress())");
    EXPECT_EQ(SplashState::initial(), SplashState{RefreshStates::InProgress{}});
    EXPECT_NE(SplashState::initial(), SplashState{RefreshStates::Success{}});
}
