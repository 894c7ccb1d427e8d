/*
 * Checks how the sensors cubit builds its live and assigned sensor lists from the link's scan
 * results. It reads each new sensor's firmware version once, keeps statuses across scans and
 * re-plugs, and starts the scan with a five-second grace time. The fake link records version
 * reads, erases, syncs and updates, and the tests release their answers in a chosen order to check
 * how the results interleave. Other tests cover the initial state taken from the store, the
 * fallbacks without a firmware package, and changes pushed in from other screens.
 */
#include "sensors_fixture.h"
#include "services/generic/file_storage_service.h"

using namespace ActionStatusCase;
using namespace std::chrono_literals;

namespace
{

class SensorsScan : public SensorsFixture
{
};

// A new sensor is listed before its version read answers and has no version until then. When the
// read returns 0.15.0 two seconds later, the sensor is Idle with that version and keeps the time
// it was plugged in, not the time of the answer.
TEST_F(SensorsScan, FirstPlugInShowsAtOnceIdleAndNewAndGetsItsVersionWhenRead)
{
    startCubit();
    link.holdVersionReads = true;
    const QDateTime pluggedAt = services.clock.now();
    link.publish({scan(QStringLiteral("Tavrick_a1"))});

    ASSERT_EQ(link.versionReads.size(), 1u);
    ASSERT_NE(live(QStringLiteral("A1")), nullptr) << "shown before its version is read";
    EXPECT_EQ(live(QStringLiteral("A1"))->firmwareVersion, std::nullopt);
    services.clock.advance(2s);
    link.versionReads[0].answer->release(QStringLiteral("0.15.0"));

    const Sensor& sensor = *live(QStringLiteral("A1"));
    EXPECT_EQ(sensor.actionStatus, ActionStatus{Idle{}});
    EXPECT_EQ(sensor.firmwareVersion, QStringLiteral("0.15.0"));
    EXPECT_EQ(sensor.newlyConnectedDateTime, pluggedAt);
    EXPECT_EQ(state().liveUnassignedSensors().size(), 1);
    EXPECT_TRUE(state().visibleAssignedSensors().isEmpty());
}

// An unplugged assigned sensor's entry keeps its version. When it is plugged in again 60 s later,
// that version is taken over without a second read, its first-seen time becomes first plus 60 s,
// and its device follows the new scan.
TEST_F(SensorsScan, ReplugOfAnAssignedSensorKeepsItsVersionAndStatusAndGetsANewFirstSeenTime)
{
    assign(QStringLiteral("B2"), QStringLiteral("ath-1"));
    link.versions[QStringLiteral("Tavrick_b2")] = QStringLiteral("0.16.1");
    startCubit();
    link.publish({scan(QStringLiteral("Tavrick_b2"))});
    const QDateTime first = live(QStringLiteral("B2"))->newlyConnectedDateTime;
    link.publish({});
    ASSERT_EQ(live(QStringLiteral("B2")), nullptr);
    EXPECT_EQ(assigned(QStringLiteral("B2"))->firmwareVersion, QStringLiteral("0.16.1"));

    services.clock.advance(60s);
    link.publish({scan(QStringLiteral("Tavrick_b2"))});

    EXPECT_EQ(link.versionReads.size(), 1u) << "the assigned entry's version is taken over";
    const Sensor* again = assigned(QStringLiteral("B2"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->firmwareVersion, QStringLiteral("0.16.1"));
    EXPECT_EQ(again->newlyConnectedDateTime, first.addSecs(60));
    EXPECT_EQ(again->athlete, anna());
    EXPECT_EQ(again->device, state().liveSensors[0].device);
    EXPECT_TRUE(state().liveUnassignedSensors().isEmpty());
    ASSERT_EQ(state().visibleAssignedSensors().size(), 1);
}

// A sensor present in consecutive scans keeps its first-seen time, its version and its in-progress
// erase; only its device is replaced by the one from the newest scan.
TEST_F(SensorsScan, ASensorThatStaysKeepsItsFirstSeenTimeStatusAndVersion)
{
    link.versions[QStringLiteral("Tavrick_c3")] = QStringLiteral("0.9.7");
    startCubit();
    link.publish({scan(QStringLiteral("Tavrick_c3"))});
    const Sensor before = *live(QStringLiteral("C3"));
    cubit->eraseRequested(before);
    services.clock.advance(5s);
    link.publish({scan(QStringLiteral("Tavrick_c3"))});

    const Sensor& after = *live(QStringLiteral("C3"));
    EXPECT_EQ(after.newlyConnectedDateTime, before.newlyConnectedDateTime);
    EXPECT_EQ(after.firmwareVersion, QStringLiteral("0.9.7"));
    EXPECT_EQ(after.actionStatus, ActionStatus{InProgressErase{}});
    EXPECT_EQ(link.versionReads.size(), 1u);
    EXPECT_NE(after.device, before.device) << "the newest scan's device is used";
    link.erases[0].answer->release(true);
}

// Tavrick_A1B2 and A1-B2 both show the name A1B2 but stay two live sensors. Each gets one version
// read, one auto-run erase on its own device, and its own status.
TEST_F(SensorsScan, TwoNamesThatCleanToTheSameTextAreTwoSensorsEachWithItsOwnVersionAndAutoRun)
{
    link.versions[QStringLiteral("Tavrick_A1B2")] = QStringLiteral("0.16.1");
    link.versions[QStringLiteral("A1-B2")] = QStringLiteral("0.15.0");
    startCubit().autoRunChanged(AutorunAction::erase);
    const QList<ScanResult> both{scan(QStringLiteral("Tavrick_A1B2")), scan(QStringLiteral("A1-B2"))};
    link.publish(both);
    link.publish({scan(QStringLiteral("Tavrick_A1B2")), scan(QStringLiteral("A1-B2"))});

    ASSERT_EQ(state().liveSensors.size(), 2);
    EXPECT_EQ(state().liveUnassignedSensors().size(), 2);
    EXPECT_EQ(link.versionReads.size(), 2u) << "one read per sensor, none again once known";
    ASSERT_EQ(link.erases.size(), 2u) << "each newly connected sensor is auto-run";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(state().liveSensors[i].name, QStringLiteral("A1B2"));
        // Each sensor's version is looked up by the scan name it came from, so the two reads are
        // not mixed.
        EXPECT_EQ(state().liveSensors[i].firmwareVersion, link.versions.value(both[i].name));
        EXPECT_EQ(state().liveSensors[i].actionStatus, ActionStatus{InProgressErase{}});
        EXPECT_EQ(link.erases[i].device, both[i].device);
    }
    // Releasing the second erase first shows the statuses are kept apart: only sensor 1 reaches
    // SuccessErase.
    link.erases[1].answer->release(true);
    EXPECT_EQ(state().liveSensors[0].actionStatus, ActionStatus{InProgressErase{}});
    EXPECT_EQ(state().liveSensors[1].actionStatus, ActionStatus{SuccessErase{}});
    link.erases[0].answer->release(true);
}

// ath-gone matches no stored athlete, so the assignment yields no assigned entry and the scanned
// sensor is listed as unassigned.
TEST_F(SensorsScan, AnAssignmentToAnUnknownAthleteLeavesTheSensorUnassigned)
{
    assign(QStringLiteral("E5"), QStringLiteral("ath-gone"));
    startCubit();
    EXPECT_TRUE(state().assignedSensors.isEmpty());
    link.publish({scan(QStringLiteral("Tavrick_e5"))});
    EXPECT_EQ(state().liveUnassignedSensors().size(), 1);
    EXPECT_TRUE(state().visibleAssignedSensors().isEmpty());
}

// A read that never answers must not delay the others. P2, found later, is listed, read and
// auto-run while N1's read is still pending.
TEST_F(SensorsScan, ASensorThatNeverAnswersHoldsBackNoOtherSensor)
{
    startCubit().autoRunChanged(AutorunAction::erase);
    link.holdVersionReads = true;
    const ScanResult silent = scan(QStringLiteral("Tavrick_n1"));
    link.publish({silent});
    ASSERT_NE(live(QStringLiteral("N1")), nullptr);

    services.clock.advance(5s);
    const ScanResult plugged = scan(QStringLiteral("Tavrick_p2"));
    link.publish({scan(QStringLiteral("Tavrick_n1")), plugged});
    ASSERT_NE(live(QStringLiteral("P2")), nullptr) << "listed by the scan that found it";
    // N1 is not read again while its first read is still open, so the second read belongs to P2.
    ASSERT_EQ(link.versionReads.size(), 2u) << "no second read of N1 while its first runs";
    EXPECT_EQ(link.versionReads[1].product, QStringLiteral("Tavrick_p2"));
    link.versionReads[1].answer->release(QStringLiteral("0.16.1"));
    EXPECT_EQ(live(QStringLiteral("P2"))->firmwareVersion, QStringLiteral("0.16.1"));
    ASSERT_EQ(link.erases.size(), 1u) << "auto-run once its version is known";
    EXPECT_EQ(link.erases[0].device, plugged.device);
    link.erases[0].answer->release(true);

    // The next scan without P2 drops it from the live list.
    services.clock.advance(5s);
    link.publish({scan(QStringLiteral("Tavrick_n1"))});
    EXPECT_EQ(live(QStringLiteral("P2")), nullptr) << "gone with the scan that missed it";
    EXPECT_EQ(live(QStringLiteral("N1"))->firmwareVersion, std::nullopt);

    // A failed read leaves N1's version unknown but still lets auto-run erase it, on a device with
    // the same product.
    link.versionReads[0].answer->fail("transfer timed out");
    EXPECT_EQ(live(QStringLiteral("N1"))->firmwareVersion, std::nullopt);
    ASSERT_EQ(link.erases.size(), 2u) << "N1 is auto-run once its read gave up";
    EXPECT_EQ(link.erases[1].device.product, silent.device.product);
    link.erases[1].answer->release(true);
}

// A sync started while A1's version is being read keeps InProgressSync after the read returns
// 1.0.0, which only sets the version. The nullopt answer for Z9 leaves it Idle with no version.
TEST_F(SensorsScan, AStatusSetWhileTheVersionIsReadSurvivesTheRead)
{
    assign(QStringLiteral("A1"), QStringLiteral("ath-1"));
    startCubit();
    link.holdVersionReads = true;
    link.publish({scan(QStringLiteral("Tavrick_a1")), scan(QStringLiteral("Tavrick_z9"))});
    ASSERT_EQ(link.versionReads.size(), 2u);
    cubit->syncRequested(*assigned(QStringLiteral("A1")));
    link.versionReads[0].answer->release(QStringLiteral("1.0.0"));
    link.versionReads[1].answer->release(std::nullopt);

    EXPECT_EQ(statusOf(QStringLiteral("A1")), ActionStatus(InProgressSync{0, std::nullopt}));
    EXPECT_EQ(assigned(QStringLiteral("A1"))->firmwareVersion, QStringLiteral("1.0.0"));
    EXPECT_EQ(live(QStringLiteral("Z9"))->actionStatus, ActionStatus{Idle{}});
    link.syncs[0].script->end();
}

// U1's update succeeds while W2's read is pending. Answering that read must not bring back U1's
// old 0.9.0, which the update cleared.
TEST_F(SensorsScan, AVersionClearedByAnUpdateWhileAnotherIsReadIsNotBroughtBack)
{
    link.versions[QStringLiteral("Tavrick_u1")] = QStringLiteral("0.9.0");
    startCubit();
    link.publish({scan(QStringLiteral("Tavrick_u1"))});
    cubit->updateFirmwareRequested(*live(QStringLiteral("U1")));
    ASSERT_EQ(link.updates.size(), 1u);
    link.holdVersionReads = true;
    link.publish({scan(QStringLiteral("Tavrick_u1")), scan(QStringLiteral("Tavrick_w2"))});
    link.updates[0].answer->release(UsbUpdateFirmwareSuccess{});
    // The last read is W2's, since U1's version was already known and not read again.
    link.versionReads.back().answer->release(std::nullopt);

    EXPECT_EQ(live(QStringLiteral("U1"))->firmwareVersion, std::nullopt);
    EXPECT_EQ(live(QStringLiteral("U1"))->actionStatus, ActionStatus{SuccessUpdate{}});
}

// After an empty scan, A1's FailureErase is reset to Idle on its assigned entry, which is no
// longer visible, and the unassigned F6 is simply dropped.
TEST_F(SensorsScan, FailuresOfUnpluggedAssignedSensorsGoBackToIdleUnassignedOnesJustLeave)
{
    assign(QStringLiteral("A1"), QStringLiteral("ath-1"));
    startCubit();
    link.publish({scan(QStringLiteral("Tavrick_a1")), scan(QStringLiteral("Tavrick_f6"))});
    cubit->eraseRequested(*live(QStringLiteral("A1")));
    cubit->eraseRequested(*live(QStringLiteral("F6")));
    link.erases[0].answer->release(false);
    link.erases[1].answer->release(false);
    ASSERT_EQ(statusOf(QStringLiteral("A1")), ActionStatus{FailureErase{}});

    link.publish({});

    EXPECT_TRUE(state().liveSensors.isEmpty());
    EXPECT_EQ(assigned(QStringLiteral("A1"))->actionStatus, ActionStatus{Idle{}});
    EXPECT_TRUE(state().visibleAssignedSensors().isEmpty());
}

// Repeated scanRequested and appResumed after pageStarted start no second scan. The grace flag
// turns true at exactly 5000 ms: false at 4999 ms, true 1 ms later.
TEST_F(SensorsScan, ScanIsStartedOnceAndTheGraceTimeEndsAtFiveSeconds)
{
    makeCubit().pageStarted();
    cubit->scanRequested();
    cubit->appResumed();
    EXPECT_EQ(link.startScanCalls, 1);

    services.clock.advance(4999ms);
    EXPECT_FALSE(state().initialScanTimeElapsed);
    services.clock.advance(1ms);
    EXPECT_TRUE(state().initialScanTimeElapsed);
}

// A new tab on a link that is already scanning takes isScanning from the link and starts no scan.
// It still waits its own 5 s before initialScanTimeElapsed, and it follows later changes of the
// link's scanning value.
TEST_F(SensorsScan, ATabOnTheScanningLinkStartsNoScanButWaitsItsOwnGraceTime)
{
    startCubit();
    link.setScanning(true);
    cubit->close(); // signed out; the link scans on

    makeCubit().pageStarted();
    EXPECT_TRUE(state().isScanning) << "from the link's current value";
    EXPECT_EQ(link.startScanCalls, 1) << "the link is started once";
    services.clock.advance(4999ms);
    EXPECT_FALSE(state().initialScanTimeElapsed);
    services.clock.advance(1ms);
    EXPECT_TRUE(state().initialScanTimeElapsed) << "an empty list may say that no sensors were found";
    link.setScanning(false);
    EXPECT_FALSE(state().isScanning);
}

// A start error reaches the messenger as "Scan failure" with the error text as details.
// scanRequested then tries again, and the grace time runs from that start.
TEST_F(SensorsScan, AFailedStartIsReportedAndTheScanButtonTriesAgain)
{
    link.startScanError = "no libusb";
    makeCubit().pageStarted();
    ASSERT_EQ(services.messengerHost.requests.size(), 1u);
    EXPECT_EQ(services.messengerHost.requests[0].message, QStringLiteral("Scan failure"));
    EXPECT_EQ(services.messengerHost.requests[0].details, QStringLiteral("no libusb"));

    link.startScanError.reset();
    cubit->scanRequested();
    EXPECT_EQ(link.startScanCalls, 2);
    services.clock.advance(5s);
    EXPECT_TRUE(state().initialScanTimeElapsed);
}

// newVersionAvailable follows whether the link reports a newer published release, checked once for
// each value with a fresh cubit.
TEST_F(SensorsScan, UpdateBannerOnlyWhenTheUpdaterOffersANewerRelease)
{
    for (const bool published : {false, true}) {
        SCOPED_TRACE(published);
        link.newerVersionPublished = published;
        makeCubit().pageStarted();
        EXPECT_EQ(state().newVersionAvailable, published);
        cubit->close();
    }
}

class SensorsWithoutPackage : public SensorsFixture
{
protected:
    // Passes false to the fixture, and the test below then expects no firmwareInfo in the state.
    SensorsWithoutPackage() : SensorsFixture(false) {}
};

// With no stored activities and no package, construction still succeeds, with Rowing as the
// activity and no activity items.
TEST_F(SensorsWithoutPackage, ConstructionFallsBackWithoutStoredActivitiesOrPackage)
{
    store->saveActivities({});
    ASSERT_NO_THROW(startCubit());
    EXPECT_EQ(state().firmwareInfo, std::nullopt);
    EXPECT_EQ(state().currentActivity, QStringLiteral("Rowing"));
    EXPECT_TRUE(state().activityItems().isEmpty());
    EXPECT_EQ(state().currentActivityItem(), std::nullopt);

    // Nothing to update to: auto-run leaves the sensor alone, a request ends in a failure.
    cubit->autoRunChanged(AutorunAction::updateFirmware);
    link.versions[QStringLiteral("Tavrick_u1")] = QStringLiteral("0.1.0");
    link.publish({scan(QStringLiteral("Tavrick_u1"))});
    EXPECT_EQ(live(QStringLiteral("U1"))->actionStatus, ActionStatus{Idle{}});
    cubit->updateFirmwareRequested(*live(QStringLiteral("U1")));
    EXPECT_TRUE(link.updates.empty());
    EXPECT_EQ(live(QStringLiteral("U1"))->actionStatus, ActionStatus{FailureUpdate{}});
    EXPECT_EQ(errorMessages(), QStringList{QStringLiteral("Failed to update firmware")});
}

// A stored activity that is not in the list is replaced by the first one, Running, which is also
// written back to the store.
TEST_F(SensorsScan, AStoredActivityMissingFromTheListIsReplacedByTheFirstAndSaved)
{
    store->saveCurrentActivity(QStringLiteral("Cycling"));
    startCubit();
    EXPECT_EQ(state().currentActivity, QStringLiteral("Running"));
    EXPECT_EQ(store->currentActivity(), QStringLiteral("Running"));
}

// ath-2 resolves to ben(), tags come from the stored athletes, the logo path is built in the app
// documents folder by FileStorageService, and the firmware package is 0.16.1 with its file.
TEST_F(SensorsScan, InitialStateHasTheAssignedSensorsTagsLogoAndPackage)
{
    assign(QStringLiteral("A1"), QStringLiteral("ath-2"));
    store->saveCustomLogoFileName(QStringLiteral("custom_logo_1.png"));
    startCubit();
    EXPECT_EQ(state().currentActivity, QStringLiteral("Rowing"));
    ASSERT_EQ(state().assignedSensors.size(), 1);
    EXPECT_EQ(state().assignedSensors[0].athlete, ben());
    EXPECT_EQ(state().allTags, (QList<Tag>{Tag{QStringLiteral("t1"), QStringLiteral("Elite")},
                                           Tag{QStringLiteral("t2"), QStringLiteral("U18")}}));
    EXPECT_EQ(state().customLogoPath,
              services.registry->get<FileStorageService>().appDocumentsFile(QStringLiteral("custom_logo_1.png")));
    EXPECT_EQ(state().firmwareInfo, (FirmwareInfo{QStringLiteral("0.16.1"), QStringLiteral("fw-0_16_1.zip")}));
}

// Assigning C3 after start adds a second entry once the event loop delivers the store's change,
// and A1's in-progress sync survives that rebuild.
TEST_F(SensorsScan, AssignmentChangesFollowTheStoreAndKeepKnownStatuses)
{
    assign(QStringLiteral("A1"), QStringLiteral("ath-1"));
    link.versions[QStringLiteral("Tavrick_a1")] = QStringLiteral("0.16.1");
    startCubit();
    link.publish({scan(QStringLiteral("Tavrick_a1"))});
    cubit->syncRequested(*assigned(QStringLiteral("A1")));

    assign(QStringLiteral("C3"), QStringLiteral("ath-2"));
    QCoreApplication::processEvents(); // the store reports changes from the event loop

    ASSERT_EQ(state().assignedSensors.size(), 2);
    EXPECT_EQ(assigned(QStringLiteral("A1"))->actionStatus, ActionStatus(InProgressSync{0, std::nullopt}));
    EXPECT_EQ(assigned(QStringLiteral("C3"))->athlete, ben());
    link.syncs[0].script->end();
}

// athletesUpdated refreshes allTags at once, but assigned entries keep the old athlete until the
// assignments change. customLogoUpdated rereads the stored logo name, activityChanged saves the
// new activity, and updateVersionRequested triggers one update check on the link.
TEST_F(SensorsScan, OtherScreensUpdateTagsLogoActivityAndAskForTheNewVersion)
{
    assign(QStringLiteral("A1"), QStringLiteral("ath-1"));
    startCubit();
    Athlete renamed = anna();
    renamed.firstName = QStringLiteral("Annika");
    renamed.tags = {Tag{QStringLiteral("t9"), QStringLiteral("Masters")}};
    cubit->athletesUpdated({renamed});
    EXPECT_EQ(state().allTags, QList<Tag>{renamed.tags});
    EXPECT_EQ(assigned(QStringLiteral("A1"))->athlete, anna()) << "kept until the assignments change";

    store->saveCustomLogoFileName(QStringLiteral("custom_logo_2.png"));
    cubit->customLogoUpdated();
    EXPECT_EQ(state().customLogoPath,
              services.registry->get<FileStorageService>().appDocumentsFile(QStringLiteral("custom_logo_2.png")));

    cubit->activityChanged(QStringLiteral("Running"));
    EXPECT_EQ(state().currentActivity, QStringLiteral("Running"));
    EXPECT_EQ(store->currentActivity(), QStringLiteral("Running"));

    cubit->updateVersionRequested();
    EXPECT_EQ(link.updateChecks, 1);
}

// Feeding the same assignments back produces no new state.
TEST_F(SensorsScan, AnUnchangedAssignmentListEmitsNothing)
{
    assign(QStringLiteral("A1"), QStringLiteral("ath-1"));
    startCubit();
    states.clear();
    cubit->assignmentsUpdated(store->getAssignments());
    EXPECT_TRUE(states.empty());
}

} // namespace
