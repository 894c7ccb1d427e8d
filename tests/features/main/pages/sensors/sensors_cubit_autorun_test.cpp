/*
 * Checks how the sensors cubit auto-runs an action on newly connected sensors, how its inactivity
 * timer turns erase off, and how it behaves once closed, all against the fake link, store, clock
 * and navigator host from SensorsFixture. The parameterised suite connects one sensor in two scans
 * under each AutorunAction and counts the syncs, erases and firmware updates the link receives. It
 * then ends each of them so no answer is left pending. The inactivity tests drive appPaused,
 * appResumed and the fake clock. The close tests build a busy tab, close it, then release every
 * pending answer and check that no state, store write, dialog or timer follows.
 */
#include "sensors_fixture.h"

#include "support/full_disk.h"

using namespace ActionStatusCase;
using namespace std::chrono_literals;

namespace
{

// One row of the auto-run table: the action chosen, whether the sensor gets an athlete, the
// version the link reports for it, and how many syncs, erases and updates the link should see
// after both scans.
struct AutorunCase {
    const char* name;
    AutorunAction action;
    bool assigned;
    std::optional<QString> version; // the kept package is 0.16.1
    std::size_t syncs, erases, updates;
};

class SensorsAutorun : public SensorsFixture, public ::testing::WithParamInterface<AutorunCase>
{
};

TEST_P(SensorsAutorun, RunsOnceOnANewlyConnectedIdleSensor)
{
    const AutorunCase& c = GetParam();
    if (c.assigned)
        assign(QStringLiteral("A1"), QStringLiteral("ath-1"));
    // A std::nullopt entry gives the link no version to report for the sensor, which the update
    // rows expect to leave the sensor alone.
    link.versions[QStringLiteral("Tavrick_a1")] = c.version;
    startCubit();
    // The action is chosen after start but before the sensor appears, so it applies to the first
    // scan that lists the sensor.
    cubit->autoRunChanged(c.action);
    link.publish({scan(QStringLiteral("Tavrick_a1"))});
    link.publish({scan(QStringLiteral("Tavrick_a1"))}); // stays connected: not run again

    EXPECT_EQ(link.syncs.size(), c.syncs);
    EXPECT_EQ(link.erases.size(), c.erases);
    EXPECT_EQ(link.updates.size(), c.updates);
    // Only rows with a sync have an entry to inspect, so indexing is guarded by the expected
    // count.
    if (c.syncs) {
        EXPECT_EQ(link.syncs[0].sensor.athlete, anna());
    }
    // Ending every pending sync, erase and update lets each one finish before the fixture is torn
    // down.
    for (auto& sync : link.syncs)
        sync.script->end();
    for (auto& erase : link.erases)
        erase.answer->release(true);
    for (auto& update : link.updates)
        update.answer->release(UsbUpdateFirmwareSuccess{});
}

// Versions below and equal to the kept package's 0.16.1, used to show that only a lower version
// triggers an update.
const QString lower = QStringLiteral("0.9.7");
const QString equal = QStringLiteral("0.16.1");

// For example, UpdateALowerVersion runs updateFirmware on an unassigned sensor reporting 0.9.7,
// below 0.16.1, so it expects one update, while NoUpdateForAnEqualVersion with 0.16.1 expects
// none. Sync needs an assigned sensor, but erase runs either way and with any version. The lambda
// names each case by its name field.
INSTANTIATE_TEST_SUITE_P(
    ActionAssignedVersion, SensorsAutorun,
    ::testing::Values(AutorunCase{"NoneDoesNothing", AutorunAction::none, true, lower, 0, 0, 0},
                      AutorunCase{"SyncAnAssignedSensor", AutorunAction::syncThenErase, true, lower, 1, 0, 0},
                      AutorunCase{"NoSyncWithoutAssignment", AutorunAction::syncThenErase, false, lower, 0, 0, 0},
                      AutorunCase{"EraseAnAssignedSensor", AutorunAction::erase, true, equal, 0, 1, 0},
                      AutorunCase{"EraseAnUnassignedSensor", AutorunAction::erase, false, std::nullopt, 0, 1, 0},
                      AutorunCase{"UpdateALowerVersion", AutorunAction::updateFirmware, false, lower, 0, 0, 1},
                      AutorunCase{"UpdateALowerAssignedOne", AutorunAction::updateFirmware, true, lower, 0, 0, 1},
                      AutorunCase{"NoUpdateForAnEqualVersion", AutorunAction::updateFirmware, true, equal, 0, 0, 0},
                      AutorunCase{"NoUpdateForAHigherVersion", AutorunAction::updateFirmware, false,
                                  QStringLiteral("1.0.0"), 0, 0, 0},
                      AutorunCase{"NoUpdateForAnUnknownVersion", AutorunAction::updateFirmware, false, std::nullopt, 0,
                                  0, 0}),
    [](const ::testing::TestParamInfo<AutorunCase>& info) { return std::string(info.param.name); });

class SensorsInactivity : public SensorsFixture
{
};

// Construction alone keeps a stored erase, but pageStarted turns it into none both in the state
// and in the store.
TEST_F(SensorsInactivity, OpeningThePageTurnsEraseIntoNoneAndStoresIt)
{
    store->saveCurrentAutorunAction(AutorunAction::erase);
    makeCubit();
    EXPECT_EQ(state().currentAutorunAction, AutorunAction::erase);
    cubit->pageStarted();
    EXPECT_EQ(state().currentAutorunAction, AutorunAction::none);
    EXPECT_EQ(store->currentAutorunAction(), AutorunAction::none);
}

// The timer fires exactly 300 s after appPaused: at 299 s erase holds, and one second later it
// becomes none and is saved. The question dialog appears only after the navigator's next frame,
// and its yes action restores erase in state and store.
TEST_F(SensorsInactivity, ThreeHundredSecondsWithoutFocusTurnEraseOffAndAsk)
{
    startCubit().autoRunChanged(AutorunAction::erase);
    cubit->appPaused();

    services.clock.advance(299s);
    EXPECT_EQ(state().currentAutorunAction, AutorunAction::erase);
    services.clock.advance(1s);
    EXPECT_EQ(state().currentAutorunAction, AutorunAction::none);
    EXPECT_EQ(store->currentAutorunAction(), AutorunAction::none);
    EXPECT_TRUE(services.navigatorHost.dialogs.empty()) << "shown after the current frame";
    services.navigatorHost.runFrame();
    ASSERT_EQ(services.navigatorHost.dialogs.size(), 1u);

    ASSERT_TRUE(yesAction);
    yesAction();
    EXPECT_EQ(state().currentAutorunAction, AutorunAction::erase);
    EXPECT_EQ(store->currentAutorunAction(), AutorunAction::erase);
}

// Two pauses 200 s apart total 400 s, past the 300 s limit if counted from the first pause. Since
// the second appPaused restarts the count, erase holds, and after appResumed 600 s more change
// nothing.
TEST_F(SensorsInactivity, FocusBackInTimeKeepsErase)
{
    startCubit().autoRunChanged(AutorunAction::erase);
    cubit->appPaused();
    services.clock.advance(200s);
    cubit->appPaused(); // a second loss of focus restarts the count
    services.clock.advance(200s);
    EXPECT_EQ(state().currentAutorunAction, AutorunAction::erase);
    cubit->appResumed();
    services.clock.advance(600s);
    EXPECT_EQ(state().currentAutorunAction, AutorunAction::erase);
    EXPECT_EQ(link.startScanCalls, 1) << "resuming does not start a second scan";
}

// Only erase arms the inactivity timer: under syncThenErase, 600 s out of focus leave the action
// as it was and show no dialog.
TEST_F(SensorsInactivity, NoTimerUnderAnyOtherAction)
{
    startCubit().autoRunChanged(AutorunAction::syncThenErase);
    cubit->appPaused();
    services.clock.advance(600s);
    services.navigatorHost.runFrame();
    EXPECT_EQ(state().currentAutorunAction, AutorunAction::syncThenErase);
    EXPECT_TRUE(services.navigatorHost.dialogs.empty());
}

class SensorsClose : public SensorsFixture
{
protected:
    // A tab with a read held in a scan pass, a running erase and sync, a success timer and the
    // inactivity timer running.
    void busyTab()
    {
        assign(QStringLiteral("A1"), QStringLiteral("ath-1"));
        link.versions[QStringLiteral("Tavrick_a1")] = QStringLiteral("0.16.1");
        link.versions[QStringLiteral("Tavrick_e1")] = QStringLiteral("0.16.1");
        link.versions[QStringLiteral("Tavrick_e2")] = QStringLiteral("0.16.1");
        startCubit();
        link.publish({scan(QStringLiteral("Tavrick_a1")), scan(QStringLiteral("Tavrick_e1")),
                      scan(QStringLiteral("Tavrick_e2"))});
        cubit->syncRequested(*assigned(QStringLiteral("A1")));
        cubit->eraseRequested(*live(QStringLiteral("E1")));
        cubit->eraseRequested(*live(QStringLiteral("E2")));
        link.erases[1].answer->release(true); // its 15 s timer runs
        cubit->autoRunChanged(AutorunAction::erase);
        cubit->appPaused();
        // From here version reads stay pending until a test releases them, so the next scan's read
        // for N1 is left open.
        link.holdVersionReads = true;
        link.publish({scan(QStringLiteral("Tavrick_a1")), scan(QStringLiteral("Tavrick_n1"))});
        // Three reads come from the first scan and one from N1; A1 is still connected and is not
        // read again.
        ASSERT_EQ(link.versionReads.size(), 4u);
    }
    // Answers all pending work after the fact: the held N1 read, the first erase as a failure, and
    // the sync with one successful upload. An empty scan then drops every sensor, and 600 s of
    // clock plus a frame let any leftover timer or dialog fire.
    void releaseEverything()
    {
        link.versionReads.back().answer->release(QStringLiteral("0.1.0"));
        link.erases[0].answer->release(false);
        link.syncs[0].script->push(SyncUploadResultCase::Success{true});
        link.syncs[0].script->end();
        link.publish({});
        services.clock.advance(600s);
        services.navigatorHost.runFrame();
    }
};

// Once closed, releasing all work and calling the cubit's inputs must produce no state, no store
// write, no dialog and no active timer. It must also start no third erase, which N1 would
// otherwise get under erase once its read answered.
TEST_F(SensorsClose, AfterCloseNothingIsEmittedOrWritten)
{
    busyTab();
    static_cast<CubitBase*>(cubit.get())->close(); // as the route does
    const SensorsState last = state();
    states.clear();

    releaseEverything();
    cubit->activityChanged(QStringLiteral("Running"));
    cubit->autoRunChanged(AutorunAction::none);

    EXPECT_TRUE(states.empty());
    EXPECT_EQ(state(), last);
    EXPECT_EQ(link.erases.size(), 2u) << "no auto-run for a sensor of a pass that ended after close";
    EXPECT_EQ(store->currentAutorunAction(), AutorunAction::erase);
    EXPECT_EQ(store->currentActivity(), QStringLiteral("Rowing"));
    EXPECT_TRUE(services.navigatorHost.dialogs.empty());
    EXPECT_EQ(services.clock.activeTimerCount(), 0);
}

// The cubit is destroyed before its pending answers arrive; releasing them afterwards leaves the
// stored erase in place.
TEST_F(SensorsClose, DestroyingTheTabWhileItsWorkRunsIsSafe)
{
    busyTab();
    cubit->close();
    cubit.reset();
    releaseEverything();
    EXPECT_EQ(store->currentAutorunAction(), AutorunAction::erase);
}

// FullDisk makes store writes fail within its scope. Each failed choice falls back in the state,
// the activity to Rowing and the auto-run action to none, and one generic message is shown per
// failure, two in all.
TEST_F(SensorsFixture, ChoicesTheStoreCannotKeepGoBackAndShowTheGenericMessage)
{
    startCubit();
    {
        FullDisk full;
        cubit->autoRunChanged(AutorunAction::erase);
        cubit->activityChanged(QStringLiteral("Running"));
    }
    EXPECT_EQ(state().currentAutorunAction, AutorunAction::none);
    EXPECT_EQ(state().currentActivity, QStringLiteral("Rowing"));
    EXPECT_EQ(store->currentActivity(), QStringLiteral("Rowing"));
    EXPECT_EQ(errorMessages(), QStringList(2, QStringLiteral("Something unexpected happened. Please try again.")));
}

} // namespace
