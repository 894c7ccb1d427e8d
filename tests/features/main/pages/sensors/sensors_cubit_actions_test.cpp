/*
 * Tests how SensorsCubit runs sensor actions against the fake link, clock and services of
 * SensorsFixture. It covers slot limits and queueing, unqueue, the return to Idle 15 s after a
 * success, failure messages sent to the messenger, and errors thrown by the link with their crash
 * reporting. It also covers the sheet, assignment navigation, and finding a queued task's sensor
 * again after replugs or clashing names. The fake link records each started action with a script
 * or answer that the test resolves by hand. The fake clock runs timers and queued starts only when
 * advanced, so settle() must follow an ended task before checking what starts next.
 */
#include "sensors_fixture.h"
#include "services/generic/file_storage_service.h"
#include "support/log_capture.h"
#include "support/recording_error_handler.h"

#include <QDir>

using namespace ActionStatusCase;
using namespace std::chrono_literals;

namespace
{

class SensorsActions : public SensorsFixture
{
protected:
    // A started tab with these sensors connected (product "Tavrick_<name>"), versions known.
    void connect(const QStringList& names, const QString& version = QStringLiteral("0.16.1"))
    {
        // Each product gets a version for the fake link to report, then one scan lists all of them
        // at once.
        QList<ScanResult> results;
        for (const QString& name : names) {
            link.versions[QStringLiteral("Tavrick_") + name] = version;
            results << scan(QStringLiteral("Tavrick_") + name);
        }
        link.publish(results);
        settle(); // more reads than the version queue runs at once
    }
    Sensor sensor(const QString& name) const
    {
        // The assigned entry is preferred to the live one, so the returned copy carries its
        // athlete.
        const Sensor* found = assigned(name) ? assigned(name) : live(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        // A missing sensor records a failure above yet still returns an empty Sensor, so the test
        // can go on.
        return found ? *found : Sensor{};
    }
    // Lets the queues start what waits behind a task that just ended.
    void settle() { services.clock.advance(0ms); }
};

// Syncs use five slots: five start at once and the sixth waits as QueuedSync. A started sync shows
// InProgressSync{0, none} until progress arrives, then the pushed 10 of 100. Ending S1 and
// settling hands its slot to S6.
TEST_F(SensorsActions, SixSyncsRunFiveAtOnceAndTheSixthWhenASlotFrees)
{
    const QStringList names{"S1", "S2", "S3", "S4", "S5", "S6"};
    for (const QString& name : names)
        assign(name, QStringLiteral("ath-1"));
    startCubit();
    connect(names);
    for (const QString& name : names)
        cubit->syncRequested(sensor(name));

    ASSERT_EQ(link.syncs.size(), 5u);
    EXPECT_EQ(statusOf(QStringLiteral("S6")), ActionStatus{QueuedSync{}});
    EXPECT_EQ(statusOf(QStringLiteral("S1")), ActionStatus(InProgressSync{0, std::nullopt}));
    // The sync carries the sensor's assigned athlete to the link.
    EXPECT_EQ(link.syncs[0].sensor.athlete, anna());

    link.syncs[0].script->push(SyncUploadResultCase::Progress{10, 100});
    EXPECT_EQ(statusOf(QStringLiteral("S1")), ActionStatus(InProgressSync{10, 100}));
    link.syncs[0].script->push(SyncUploadResultCase::Success{true});
    link.syncs[0].script->end();
    settle();

    ASSERT_EQ(link.syncs.size(), 6u);
    EXPECT_EQ(link.syncs[5].sensor.name, QStringLiteral("S6"));
    EXPECT_EQ(statusOf(QStringLiteral("S1")), ActionStatus{SuccessSync{true}});
    // Ends the other streams so none stays open when the test finishes.
    for (std::size_t i = 1; i < link.syncs.size(); ++i)
        link.syncs[i].script->end();
}

// Updates run one at a time here: two requests start one command and queue U2.
TEST_F(SensorsActions, UnqueueWithdrawsAWaitingTaskButNeverARunningOne)
{
    startCubit();
    connect({QStringLiteral("U1"), QStringLiteral("U2")}, QStringLiteral("0.9.0"));
    cubit->updateFirmwareRequested(sensor(QStringLiteral("U1")));
    cubit->updateFirmwareRequested(sensor(QStringLiteral("U2")));
    ASSERT_EQ(link.updates.size(), 1u);
    ASSERT_EQ(statusOf(QStringLiteral("U2")), ActionStatus{QueuedUpdate{}});

    cubit->unqueueRequested(sensor(QStringLiteral("U2")));
    // The running U1 ignores unqueue.
    cubit->unqueueRequested(sensor(QStringLiteral("U1")));

    EXPECT_EQ(statusOf(QStringLiteral("U2")), ActionStatus{Idle{}});
    EXPECT_EQ(statusOf(QStringLiteral("U1")), ActionStatus{InProgressUpdate{}}) << "a running task is not withdrawn";
    link.updates[0].answer->release(UsbUpdateFirmwareSuccess{});
    settle();
    EXPECT_EQ(statusOf(QStringLiteral("U1")), ActionStatus{SuccessUpdate{}});
    EXPECT_EQ(link.updates.size(), 1u) << "the withdrawn update never runs";
    // The package path passed to the link is the stored package's file in the application-support
    // directory.
    EXPECT_EQ(link.updates[0].packagePath,
              services.registry->get<FileStorageService>().appSupportFile(QStringLiteral("fw-0_16_1.zip")));
}

// A repeated request for a sensor that is queued or running adds nothing: after both finish,
// exactly two updates have run.
TEST_F(SensorsActions, ASecondUpdateRequestForAQueuedOrRunningSensorAddsNothing)
{
    startCubit();
    connect({QStringLiteral("U1"), QStringLiteral("U2")}, QStringLiteral("0.9.0"));
    cubit->updateFirmwareRequested(sensor(QStringLiteral("U1")));
    cubit->updateFirmwareRequested(sensor(QStringLiteral("U2")));
    cubit->updateFirmwareRequested(sensor(QStringLiteral("U1")));
    cubit->updateFirmwareRequested(sensor(QStringLiteral("U2")));

    link.updates[0].answer->release(UsbUpdateFirmwareSuccess{});
    settle();
    ASSERT_EQ(link.updates.size(), 2u);
    link.updates[1].answer->release(UsbUpdateFirmwareSuccess{});
    settle();
    EXPECT_EQ(link.updates.size(), 2u);
}

// E1 and E2 succeed at time 0, and E2 starts a new erase at 10 s. At 14.999 s E1 still shows
// success; at 15 s it is Idle. E2's first timer fires at the same moment but leaves its newer
// InProgressErase alone.
TEST_F(SensorsActions, ASuccessGoesBackToIdleAtFifteenSecondsAndLeavesNewerStatusesAlone)
{
    startCubit();
    connect({QStringLiteral("E1"), QStringLiteral("E2")});
    cubit->eraseRequested(sensor(QStringLiteral("E1")));
    cubit->eraseRequested(sensor(QStringLiteral("E2")));
    link.erases[0].answer->release(true);
    link.erases[1].answer->release(true);
    settle();
    services.clock.advance(10s);
    cubit->eraseRequested(sensor(QStringLiteral("E2"))); // running again when the first timer fires

    // 10 s plus 4999 ms puts the clock 1 ms short of the 15 s timer.
    services.clock.advance(4999ms);
    EXPECT_EQ(statusOf(QStringLiteral("E1")), ActionStatus{SuccessErase{}});
    services.clock.advance(1ms);
    EXPECT_EQ(statusOf(QStringLiteral("E1")), ActionStatus{Idle{}});
    EXPECT_EQ(statusOf(QStringLiteral("E2")), ActionStatus{InProgressErase{}});
    link.erases[2].answer->release(true);
}

// A successful update drops the known version at once; the next connect reads it again, which
// makes two reads in total.
TEST_F(SensorsActions, ASuccessfulUpdateClearsTheVersionAndTheNextPassReadsItAgain)
{
    startCubit();
    connect({QStringLiteral("U1")}, QStringLiteral("0.9.0"));
    cubit->updateFirmwareRequested(sensor(QStringLiteral("U1")));
    link.updates[0].answer->release(UsbUpdateFirmwareSuccess{});
    EXPECT_EQ(live(QStringLiteral("U1"))->firmwareVersion, std::nullopt);

    connect({QStringLiteral("U1")}, QStringLiteral("0.16.1"));
    EXPECT_EQ(live(QStringLiteral("U1"))->firmwareVersion, QStringLiteral("0.16.1"));
    EXPECT_EQ(link.versionReads.size(), 2u);
}

// One sync outcome: `script` drives the fake stream, and an empty `message` means no message must
// be sent.
struct SyncOutcome {
    const char* name;
    std::function<void(SyncScript&)> script;
    ActionStatus status;
    std::optional<QString> message;
    std::optional<QString> details;
};

// Every stream ending gives a success or a FailureSync. A failure without its own message falls
// back to the generic text. A stream that ends without a result has no details. A stream that
// breaks off passes its error text as the details.
TEST_F(SensorsActions, EverySyncEndsInASuccessOrAFailureWithAMessage)
{
    const std::vector<SyncOutcome> outcomes{
        {"success without data",
         [](SyncScript& s) {
             s.push(SyncUploadResultCase::Success{false});
             s.end();
         },
         SuccessSync{false}, std::nullopt, std::nullopt},
        {"failure with message",
         [](SyncScript& s) {
             s.push(SyncUploadResultCase::Failure{QStringLiteral("Sync failure"), QStringLiteral("pipe")});
             s.end();
         },
         FailureSync{}, QStringLiteral("Sync failure"), QStringLiteral("pipe")},
        {"failure without message",
         [](SyncScript& s) {
             s.push(SyncUploadResultCase::Failure{std::nullopt, QStringLiteral("x")});
             s.end();
         },
         FailureSync{}, QStringLiteral("Something unexpected happened. Please try again."), QStringLiteral("x")},
        {"stream ends without a result",
         [](SyncScript& s) {
             s.push(SyncUploadResultCase::Progress{10, 100});
             s.end();
         },
         FailureSync{}, QStringLiteral("Something unexpected happened. Please try again."), std::nullopt},
        {"stream breaks off", [](SyncScript& s) { s.fail("device gone"); }, FailureSync{},
         QStringLiteral("Something unexpected happened. Please try again."), QStringLiteral("device gone")},
    };
    // One assigned sensor per outcome, named "S0" upward.
    std::vector<QString> names;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        names.push_back(QStringLiteral("S%1").arg(i));
        assign(names.back(), QStringLiteral("ath-2"));
    }
    startCubit();
    connect(QStringList(names.begin(), names.end()));
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(outcomes[i].name);
        // Cleared per outcome, so the count below covers only this sync.
        services.messengerHost.requests.clear();
        cubit->syncRequested(sensor(names[i]));
        // Each earlier sync has ended, so every new request starts at once.
        ASSERT_EQ(link.syncs.size(), i + 1);
        outcomes[i].script(*link.syncs[i].script);
        settle();
        EXPECT_EQ(statusOf(names[i]), outcomes[i].status);
        if (outcomes[i].message) {
            ASSERT_EQ(services.messengerHost.requests.size(), 1u);
            EXPECT_EQ(services.messengerHost.requests[0].message, *outcomes[i].message);
            EXPECT_EQ(services.messengerHost.requests[0].details, outcomes[i].details);
        } else {
            EXPECT_TRUE(services.messengerHost.requests.empty());
        }
    }
    // 15 s later the success is back to Idle, while the failure stays.
    services.clock.advance(15s);
    EXPECT_EQ(statusOf(names[0]), ActionStatus{Idle{}});
    EXPECT_EQ(statusOf(names[1]), ActionStatus{FailureSync{}}) << "a failure stays";
}

// A sync with no athlete never reaches the link. It ends as FailureSync with the generic message
// and writes one file to the crash-reports directory.
TEST_F(SensorsActions, ASyncWithoutAthleteIsReportedAndEndsAsAFailure)
{
    startCubit();
    connect({QStringLiteral("N1")});
    cubit->syncRequested(sensor(QStringLiteral("N1")));

    EXPECT_TRUE(link.syncs.empty());
    EXPECT_EQ(statusOf(QStringLiteral("N1")), ActionStatus{FailureSync{}});
    EXPECT_EQ(errorMessages(), QStringList{QStringLiteral("Something unexpected happened. Please try again.")});
    EXPECT_EQ(QDir(services.home.filePath(QStringLiteral("crash-reports"))).entryList(QDir::Files).size(), 1);
}

// An erase answered false gives "Failed to erase sensor data" with no details. A thrown erase
// error keeps that message and uses its text as details. An update failure without a message gives
// "Failed to update firmware", while one with a message ("Busy") shows that message. Updates run
// one at a time, so each answer is followed by a settle.
TEST_F(SensorsActions, EraseAndUpdateFailuresTellTheUser)
{
    startCubit();
    connect({QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("U1"), QStringLiteral("U2")},
            QStringLiteral("0.9.0"));
    cubit->eraseRequested(sensor(QStringLiteral("E1")));
    cubit->eraseRequested(sensor(QStringLiteral("E2")));
    cubit->updateFirmwareRequested(sensor(QStringLiteral("U1")));
    cubit->updateFirmwareRequested(sensor(QStringLiteral("U2")));
    link.erases[0].answer->release(false);
    link.erases[1].answer->fail("claim failed");
    link.updates[0].answer->release(UsbUpdateFirmwareFailure{std::nullopt, QStringLiteral("dfu exit 1")});
    settle();
    link.updates[1].answer->release(UsbUpdateFirmwareFailure{QStringLiteral("Busy"), std::nullopt});
    settle();

    EXPECT_EQ(statusOf(QStringLiteral("E1")), ActionStatus{FailureErase{}});
    EXPECT_EQ(statusOf(QStringLiteral("E2")), ActionStatus{FailureErase{}});
    EXPECT_EQ(statusOf(QStringLiteral("U1")), ActionStatus{FailureUpdate{}});
    EXPECT_EQ(statusOf(QStringLiteral("U2")), ActionStatus{FailureUpdate{}});
    ASSERT_EQ(services.messengerHost.requests.size(), 4u);
    EXPECT_EQ(errorMessages(), (QStringList{"Failed to erase sensor data", "Failed to erase sensor data",
                                            "Failed to update firmware", "Busy"}));
    EXPECT_EQ(services.messengerHost.requests[0].details, std::nullopt);
    EXPECT_EQ(services.messengerHost.requests[1].details, QStringLiteral("claim failed"));
    EXPECT_EQ(services.messengerHost.requests[2].details, QStringLiteral("dfu exit 1"));
}

// What the sensor link does when an action asks it; a programming error (std::logic_error) also
// reaches the crash rules.
struct ThrowingCase {
    const char* name;
    // Cubit handler to call, as a member-function pointer.
    void (SensorsCubit::*request)(const Sensor&);
    std::optional<FirmwareInfo> package; // the stored firmware package
    // Runs when the link is asked to act; empty when the request must fail before reaching the
    // link.
    std::function<void()> onAction;
    ActionStatus status;
    QString message;
    QString details;
    // Whether the error must reach the error handler recorded below.
    bool reachesCrashRules;
};

// A std::logic_error gives the generic message, reaches the crash rules with its text, and logs
// one WARNING line. A std::runtime_error gives the action's own failure message and skips the
// crash rules. A stored package name with ".." fails before any command.
TEST_F(SensorsActions, AnActionThatRaisesAnErrorEndsInItsFailureStatusWithAMessage)
{
    const QString generic = QStringLiteral("Something unexpected happened. Please try again.");
    // Builds a callable that throws a copy of the given error.
    const auto throwing = [](auto error) { return [error] { throw error; }; };
    const FirmwareInfo package{QStringLiteral("0.16.1"), QStringLiteral("fw-0_16_1.zip")};
    const std::vector<ThrowingCase> cases{
        {"sync: programming error", &SensorsCubit::syncRequested, package,
         throwing(std::logic_error("bad variant access")), FailureSync{}, generic, "bad variant access", true},
        {"erase: programming error", &SensorsCubit::eraseRequested, package,
         throwing(std::logic_error("index out of range")), FailureErase{}, generic, "index out of range", true},
        {"erase: environment error", &SensorsCubit::eraseRequested, package,
         throwing(std::runtime_error("claim failed")), FailureErase{}, "Failed to erase sensor data", "claim failed",
         false},
        {"update: programming error", &SensorsCubit::updateFirmwareRequested, package,
         throwing(std::logic_error("null device")), FailureUpdate{}, generic, "null device", true},
        {"update: stored package name leads elsewhere",
         &SensorsCubit::updateFirmwareRequested,
         FirmwareInfo{QStringLiteral("0.16.1"), QStringLiteral("../fw-0_16_1.zip")},
         {},
         FailureUpdate{},
         "Failed to update firmware",
         "The stored firmware package name \"../fw-0_16_1.zip\" is not a plain file name",
         false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ThrowingCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("T%1").arg(i);
        assign(name, QStringLiteral("ath-1"));
        // Every row sets a package, so the dereference holds; each row stores its own.
        store->saveFirmwareInfo(*c.package);
        // The cubit is started once; later rows reuse it with a new sensor each.
        if (!cubit)
            startCubit();
        connect({name}, QStringLiteral("0.9.0"));
        settle(); // the tab hears of the stored package
        services.messengerHost.requests.clear();
        link.onAction = c.onAction;
        LogCapture logs;
        RecordingErrorHandler crashRules;

        (cubit.get()->*c.request)(sensor(name));
        // Lets the failure settle before the checks.
        settle();

        EXPECT_EQ(statusOf(name), c.status);
        ASSERT_EQ(services.messengerHost.requests.size(), 1u);
        EXPECT_EQ(services.messengerHost.requests[0].message, c.message);
        EXPECT_EQ(services.messengerHost.requests[0].details, c.details);
        // The crash rules receive exactly the error text, or nothing for environment errors.
        EXPECT_EQ(crashRules.errors, c.reachesCrashRules ? QStringList{c.details} : QStringList{});
        if (c.reachesCrashRules) {
            EXPECT_EQ(logs.lines(QStringLiteral("SensorsCubit")).filter(QStringLiteral(" WARNING ")),
                      QStringList{QStringLiteral("SensorsCubit WARNING The action on ") + name +
                                  QStringLiteral(" failed: ") + c.details});
        }
        // No row ever hands the link an update, including the one whose package name leads outside
        // the directory.
        EXPECT_TRUE(link.updates.empty()) << "no package path outside the application-support directory";
    }
    // A failure leaves an assigned sensor's card once it is unplugged.
    link.publish({});
    EXPECT_EQ(statusOf(QStringLiteral("T0")), ActionStatus{Idle{}});
}

// U2 leaves while its update is queued behind U1. When U1's slot frees, U2's task finds no device,
// sends no command and goes back to Idle. A later erase on U1 uses the device from the latest
// scan.
TEST_F(SensorsActions, ATaskWhoseSensorIsNoLongerConnectedGoesBackToIdle)
{
    startCubit();
    connect({QStringLiteral("U1"), QStringLiteral("U2")}, QStringLiteral("0.9.0"));
    cubit->updateFirmwareRequested(sensor(QStringLiteral("U1")));
    cubit->updateFirmwareRequested(sensor(QStringLiteral("U2")));
    const ScanResult replugged = scan(QStringLiteral("Tavrick_U1"));
    link.publish({replugged});
    link.updates[0].answer->release(UsbUpdateFirmwareFailure{});
    settle();

    ASSERT_EQ(link.updates.size(), 1u) << "no command for a sensor that is gone";
    // Only U1 remains live.
    EXPECT_EQ(cubit->state().liveSensors.size(), 1);
    cubit->eraseRequested(sensor(QStringLiteral("U1")));
    ASSERT_EQ(link.erases.size(), 1u);
    EXPECT_EQ(link.erases[0].device, replugged.device) << "the device is looked up when the task starts";
    link.erases[0].answer->release(true);
}

// M2 is busy erasing, so only M1's "more" request opens a sheet.
TEST_F(SensorsActions, TheSheetOpensOnlyForASensorThatIsNotBusy)
{
    startCubit();
    connect({QStringLiteral("M1"), QStringLiteral("M2")});
    cubit->eraseRequested(sensor(QStringLiteral("M2")));
    cubit->moreRequested(sensor(QStringLiteral("M1")));
    cubit->moreRequested(sensor(QStringLiteral("M2")));
    EXPECT_EQ(sheetsFor, QStringList{QStringLiteral("M1")});
    EXPECT_EQ(services.navigatorHost.sheets.size(), 1u);
    link.erases[0].answer->release(true);
}

// Assign opens the "AssignAthlete" route with the sensor in its arguments; unassign deletes the
// assignment through the link.
TEST_F(SensorsActions, AssignAndUnassignGoToTheirScreenAndUseCase)
{
    startCubit();
    connect({QStringLiteral("A1")});
    cubit->assignRequested(sensor(QStringLiteral("A1")));
    ASSERT_EQ(services.navigatorHost.routes, QStringList{QStringLiteral("AssignAthlete")});
    // any_cast throws if the argument has another type, which fails the test.
    const auto args = std::any_cast<AssignAthleteArgs>(services.navigatorHost.routeArguments[0]);
    EXPECT_EQ(args.sensor.name, QStringLiteral("A1"));

    cubit->unassignAthleteRequested(sensor(QStringLiteral("A1")));
    EXPECT_EQ(link.deletedAssignments, QStringList{QStringLiteral("A1")});

    // The screen's link leads back to this tab: under "Sync then erase" the assigned sensor is synced.
    ASSERT_TRUE(args.mainPage.sensorAssignmentUpdated);
    cubit->autoRunChanged(AutorunAction::syncThenErase);
    args.mainPage.sensorAssignmentUpdated(sensor(QStringLiteral("A1")).withAthlete(anna()));
    ASSERT_EQ(link.syncs.size(), 1u);
    link.syncs[0].script->end();
}

TEST_F(SensorsActions, AJustAssignedSensorIsSyncedOnlyUnderSyncThenErase)
{
    startCubit();
    connect({QStringLiteral("A1")});
    Sensor justAssigned = sensor(QStringLiteral("A1")).withAthlete(anna());
    cubit->sensorAssignmentUpdated(justAssigned);
    EXPECT_TRUE(link.syncs.empty());

    cubit->autoRunChanged(AutorunAction::syncThenErase);
    cubit->sensorAssignmentUpdated(justAssigned);
    ASSERT_EQ(link.syncs.size(), 1u);
    EXPECT_EQ(link.syncs[0].sensor.athlete, anna());
    EXPECT_EQ(store->currentAutorunAction(), AutorunAction::syncThenErase);
    link.syncs[0].script->end();
}

// Two sensors whose names clean to the same text, "A1B2": two cards, each its own sensor.
struct SharedNameCase {
    const char* name;
    void (SensorsCubit::*request)(const Sensor&);
    ActionStatus running;
    ActionStatus succeeded;
    int card; // 0: "Tavrick_A1B2", 1: "A1-B2"
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const SharedNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class SensorsSharingAName : public SensorsFixture, public ::testing::WithParamInterface<SharedNameCase>
{
protected:
    // Publishes both clashing sensors and returns them, so devices can be compared later.
    QList<ScanResult> publishBoth()
    {
        const QList<ScanResult> both{scan(QStringLiteral("Tavrick_A1B2")), scan(QStringLiteral("A1-B2"))};
        link.publish(both);
        return both;
    }
    // Reads a live entry by position; index 0 is the prefixed product, 1 is "A1-B2".
    ActionStatus statusAt(int index) const { return state().liveSensors.at(index).actionStatus; }
};

// The action must reach only its own card's device and status. The other card stays Idle and keeps
// its own read version. The success returns to Idle after 15 s.
TEST_P(SensorsSharingAName, AnActionRunsOnTheSensorOfItsCardAndShowsOnlyThere)
{
    const SharedNameCase& c = GetParam();
    // The other card's index: 0 gives 1 and 1 gives 0.
    const int other = 1 - c.card;
    // Distinct versions show whether the other card kept its own version after the action.
    link.versions[QStringLiteral("Tavrick_A1B2")] = QStringLiteral("0.16.1");
    link.versions[QStringLiteral("A1-B2")] = QStringLiteral("0.15.0");
    startCubit();
    const QList<ScanResult> both = publishBoth();
    (cubit.get()->*c.request)(state().liveSensors.at(c.card));
    publishBoth(); // the next scan lists both again while the action runs

    // Exactly one command reached the link.
    ASSERT_EQ(link.erases.size() + link.updates.size(), 1u);
    const UsbDeviceDescription received = link.erases.empty() ? link.updates[0].device : link.erases[0].device;
    EXPECT_EQ(received, both[c.card].device);
    EXPECT_EQ(statusAt(c.card), c.running);
    EXPECT_EQ(statusAt(other), ActionStatus{Idle{}});

    for (auto& erase : link.erases)
        erase.answer->release(true);
    for (auto& update : link.updates)
        update.answer->release(UsbUpdateFirmwareSuccess{});
    EXPECT_EQ(statusAt(c.card), c.succeeded);
    EXPECT_EQ(statusAt(other), ActionStatus{Idle{}});
    // The other card still shows the version the link reports for its own product.
    EXPECT_EQ(state().liveSensors.at(other).firmwareVersion, link.versions.value(both[other].name));
    services.clock.advance(15s);
    EXPECT_EQ(statusAt(c.card), ActionStatus{Idle{}});
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(
    ActionCard, SensorsSharingAName,
    ::testing::Values(
        SharedNameCase{"EraseFirst", &SensorsCubit::eraseRequested, InProgressErase{}, SuccessErase{}, 0},
        SharedNameCase{"EraseSecond", &SensorsCubit::eraseRequested, InProgressErase{}, SuccessErase{}, 1},
        SharedNameCase{"UpdateFirst", &SensorsCubit::updateFirmwareRequested, InProgressUpdate{}, SuccessUpdate{}, 0},
        SharedNameCase{"UpdateSecond", &SensorsCubit::updateFirmwareRequested, InProgressUpdate{}, SuccessUpdate{}, 1}),
    [](const ::testing::TestParamInfo<SharedNameCase>& info) { return std::string(info.param.name); });

// A firmware update for "Tavrick_X1" waits behind another sensor's while its sensor is listed
// again, plugged in again at a new address or unplugged.
enum class WhileQueued { listedAgain, pluggedInAgain, unplugged };

// One queued-target scenario.
struct QueuedCase {
    const char* name;
    bool nameShared; // "X-1", which cleans to the same name, is connected beside it
    WhileQueued change;
    bool runs; // on the sensor's address as it is then; else nothing runs and it shows idle
};

void PrintTo(const QueuedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds only the parameter to the fixture.
class SensorsQueuedTarget : public SensorsFixture, public ::testing::WithParamInterface<QueuedCase>
{
};

// B9's update runs first and X1's waits; then X1 changes and B9's update fails, which frees the
// slot. The waiting update runs when X1 is listed again, or plugged in again with no namesake. It
// does not run when X1 is unplugged, or plugged in again beside "X-1", and X1 then shows Idle.
TEST_P(SensorsQueuedTarget, AWaitingActionFindsItsSensorAgainOnlyWhenThatIsCertain)
{
    const QueuedCase& c = GetParam();
    const QString x1 = QStringLiteral("Tavrick_X1");
    QStringList products{QStringLiteral("Tavrick_B9"), x1};
    if (c.nameShared)
        products << QStringLiteral("X-1");
    // Captures `products` by reference, so later removal or replug shows in the next scan.
    const auto publish = [&] {
        QList<ScanResult> results;
        for (const QString& product : std::as_const(products))
            results << scan(product);
        link.publish(results);
    };
    startCubit();
    publish();
    // Index 0 is B9 and 1 is X1, following the scan order.
    cubit->updateFirmwareRequested(state().liveSensors.at(0));
    cubit->updateFirmwareRequested(state().liveSensors.at(1));
    ASSERT_EQ(state().liveSensors.at(1).actionStatus, ActionStatus{QueuedUpdate{}});

    if (c.change == WhileQueued::pluggedInAgain)
        replug(x1);
    if (c.change == WhileQueued::unplugged)
        products.removeOne(x1);
    publish();
    // B9's failure frees the only update slot.
    link.updates[0].answer->release(UsbUpdateFirmwareFailure{});
    services.clock.advance(0ms); // the queue starts the waiting update

    // Both X1 and "X-1" clean to "X1"; only the one whose product is X1, in a running case, may
    // show the update.
    for (const Sensor& sensor : state().liveSensors) {
        if (sensor.name != QStringLiteral("X1"))
            continue;
        const bool updated = c.runs && sensor.device.product == x1;
        SCOPED_TRACE(sensor.device.toString().toStdString());
        EXPECT_EQ(sensor.actionStatus, updated ? ActionStatus{InProgressUpdate{}} : ActionStatus{Idle{}});
    }
    ASSERT_EQ(link.updates.size(), c.runs ? 2u : 1u);
    if (c.runs) {
        // scan(x1) gives X1's current address, the new one after a replug.
        EXPECT_EQ(link.updates[1].device.device.identifier, scan(x1).device.device.identifier);
        link.updates[1].answer->release(UsbUpdateFirmwareSuccess{});
    }
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(
    NameChange, SensorsQueuedTarget,
    ::testing::Values(QueuedCase{"ListedAgain", false, WhileQueued::listedAgain, true},
                      QueuedCase{"PluggedInAgain", false, WhileQueued::pluggedInAgain, true},
                      QueuedCase{"Unplugged", false, WhileQueued::unplugged, false},
                      QueuedCase{"ListedAgainBesideItsNamesake", true, WhileQueued::listedAgain, true},
                      QueuedCase{"PluggedInAgainBesideItsNamesake", true, WhileQueued::pluggedInAgain, false},
                      QueuedCase{"UnpluggedWhileItsNamesakeStays", true, WhileQueued::unplugged, false}),
    [](const ::testing::TestParamInfo<QueuedCase>& info) { return std::string(info.param.name); });

// B9's update runs and the other three wait. Y1 is then plugged in again. Unqueueing "X-1" and Y1
// withdraws just their tasks, even Y1's after its replug, while X1's same-named task stays queued
// and runs next.
TEST_F(SensorsActions, UnqueueWithdrawsOnlyTheActionOfThatSensorEvenAfterItWasPluggedInAgain)
{
    startCubit();
    const auto publish = [this] {
        link.publish({scan(QStringLiteral("Tavrick_B9")), scan(QStringLiteral("Tavrick_X1")),
                      scan(QStringLiteral("X-1")), scan(QStringLiteral("Tavrick_Y1"))});
    };
    publish();
    const QList<Sensor> listed = state().liveSensors; // each request changes the state
    for (const Sensor& sensor : listed)
        cubit->updateFirmwareRequested(sensor);
    replug(QStringLiteral("Tavrick_Y1"));
    publish();

    // Index 2 is "X-1" and 3 is Y1, following the scan order.
    cubit->unqueueRequested(state().liveSensors.at(2));
    cubit->unqueueRequested(state().liveSensors.at(3));
    EXPECT_EQ(state().liveSensors.at(1).actionStatus, ActionStatus{QueuedUpdate{}});
    EXPECT_EQ(state().liveSensors.at(2).actionStatus, ActionStatus{Idle{}});
    EXPECT_EQ(state().liveSensors.at(3).actionStatus, ActionStatus{Idle{}});

    link.updates[0].answer->release(UsbUpdateFirmwareSuccess{});
    settle();
    ASSERT_EQ(link.updates.size(), 2u);
    // The slot passes to X1, whose task was not withdrawn.
    EXPECT_EQ(link.updates[1].device.product, QStringLiteral("Tavrick_X1"));
    link.updates[1].answer->release(UsbUpdateFirmwareSuccess{});
    settle();
    EXPECT_EQ(link.updates.size(), 2u) << "the withdrawn updates never run";
}

} // namespace
