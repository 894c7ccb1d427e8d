/*
 * Tests the pure list rules in SensorLists. stageOf splits an ActionStatus into an action kind and
 * phase. merge combines a new scan with the live and assigned lists. autorunStep picks the action
 * to start for a sensor that was just plugged in. Sensor values come from the SensorValues
 * helpers. scanAt builds scan results that carry only a product name and a device identifier.
 */
#include "features/main/pages/sensors/sensor_lists.h"
#include "sensor_values.h"
#include "support/record_printers.h"

#include <gtest/gtest.h>

using namespace ActionStatusCase;
using namespace SensorValues;

namespace
{

// Scan result for a product name at one device identifier; the third field is left empty.
ScanResult scanAt(const QString& name, const QString& identifier)
{
    UsbDeviceDescription device;
    device.device.identifier = identifier;
    return ScanResult{name, device, std::nullopt};
}

// The stage ignores payloads: InProgressSync{5, 10} and SuccessSync{false} map just like any other
// running sync or sync success.
TEST(ActionStage, EachStatusNamesItsActionAndHowFarItGot)
{
    using K = ActionKind;
    using P = ActionPhase;
    const std::vector<std::pair<ActionStatus, ActionStage>> cases{
        {Idle{}, {K::none, P::idle}},
        {QueuedSync{}, {K::sync, P::queued}},
        {QueuedErase{}, {K::erase, P::queued}},
        {QueuedUpdate{}, {K::update, P::queued}},
        {InProgressSync{5, 10}, {K::sync, P::running}},
        {InProgressErase{}, {K::erase, P::running}},
        {InProgressUpdate{}, {K::update, P::running}},
        {SuccessSync{false}, {K::sync, P::succeeded}},
        {SuccessErase{}, {K::erase, P::succeeded}},
        {SuccessUpdate{}, {K::update, P::succeeded}},
        {FailureSync{}, {K::sync, P::failed}},
        {FailureErase{}, {K::erase, P::failed}},
        {FailureUpdate{}, {K::update, P::failed}},
    };
    for (const auto& [status, stage] : cases) {
        SCOPED_TRACE(toString(status).toStdString());
        EXPECT_EQ(stageOf(status), stage);
    }
}

// An assigned sensor "A1" connected at `before` with `status` on both its entries; the scan
// list then finds it at `after`.
TEST(SensorListsMerge, AFailureOfAnAssignedSensorIsClearedOnlyWhenNoSensorOfItsNameIsLeft)
{
    struct Case {
        const char* name;
        QStringList before;
        QStringList after;
        ActionStatus status;
        ActionStatus expected;
    };
    const std::vector<Case> cases{
        {"sync failed, unplugged", {"1"}, {}, FailureSync{}, Idle{}},
        {"erase failed, unplugged", {"1"}, {}, FailureErase{}, Idle{}},
        {"update failed, unplugged", {"1"}, {}, FailureUpdate{}, Idle{}},
        {"syncing, unplugged", {"1"}, {}, InProgressSync{5, 10}, InProgressSync{5, 10}},
        {"updated, unplugged", {"1"}, {}, SuccessUpdate{}, SuccessUpdate{}},
        {"queued, unplugged", {"1"}, {}, QueuedErase{}, QueuedErase{}},
        {"failed, still connected", {"1"}, {"1"}, FailureErase{}, FailureErase{}},
        {"failed, replugged", {"1"}, {"9"}, FailureSync{}, FailureSync{}},
        {"failed, one of two left", {"1", "2"}, {"2"}, FailureErase{}, FailureErase{}},
        {"failed, not connected before", {}, {}, FailureSync{}, FailureSync{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One live entry per identifier in `before`, each named "A1" and carrying the case's
        // status.
        QList<Sensor> live;
        for (const QString& identifier : c.before)
            live << connected("A1", identifier).withActionStatus(c.status);
        QList<ScanResult> scan;
        for (const QString& identifier : c.after)
            scan << scanAt("A1", identifier);

        // The assigned list holds the same sensor with the same status; the merge time is 5 s
        // after t0.
        const SensorLists::ScanMerge merged =
            SensorLists::merge(scan, live, {assignedTo(sensor("A1", c.status))}, t0.addSecs(5));

        // Whatever the scan shows, the one assigned entry stays listed.
        ASSERT_EQ(merged.assigned.size(), 1);
        EXPECT_EQ(merged.assigned[0].actionStatus, c.expected);
        EXPECT_TRUE(merged.newIdle.isEmpty());
    }
}

// The leaving unassigned "F6" vanishes with its failure. The scanned prefixed, lower-case product
// name is cleaned to "B2", which enters the live list and is reported once in newIdle as Idle,
// stamped with the merge time.
TEST(SensorListsMerge, AnUnassignedSensorThatLeavesTakesItsStatusWithItAndANewOneIsNewAndIdle)
{
    const QList<Sensor> live{connected("F6", "1").withActionStatus(FailureErase{})};

    const SensorLists::ScanMerge merged = SensorLists::merge({scanAt("Tavrick_b2", "2")}, live, {}, t0.addSecs(5));

    EXPECT_EQ(names(merged.live), QStringList{"B2"});
    EXPECT_TRUE(merged.assigned.isEmpty());
    ASSERT_EQ(names(merged.newIdle), QStringList{"B2"});
    EXPECT_EQ(merged.newIdle[0].actionStatus, ActionStatus{Idle{}});
    EXPECT_EQ(merged.newIdle[0].newlyConnectedDateTime, t0.addSecs(5));
}

// Sync runs only for an assigned sensor; erase runs for any sensor; update needs a known version
// lower than the package's. The step's sensor takes its device from the plugged sensor and its
// athlete and last sync from the assigned entry, when there is one.
TEST(SensorListsAutorun, EachChoiceAsksForItsActionOnlyWhereItCanRun)
{
    struct Case {
        const char* name;
        AutorunAction action;
        bool assigned;
        std::optional<QString> version;
        std::optional<ActionKind> expected;
    };
    const std::vector<Case> cases{
        {"none", AutorunAction::none, true, "0.15.0", std::nullopt},
        {"sync, assigned", AutorunAction::syncThenErase, true, "0.15.0", ActionKind::sync},
        {"sync, unassigned", AutorunAction::syncThenErase, false, "0.15.0", std::nullopt},
        {"erase", AutorunAction::erase, false, std::nullopt, ActionKind::erase},
        {"update, older", AutorunAction::updateFirmware, false, "0.15.0", ActionKind::update},
        {"update, same", AutorunAction::updateFirmware, false, "0.16.1", std::nullopt},
        {"update, no version", AutorunAction::updateFirmware, false, std::nullopt, std::nullopt},
    };
    // Package version "0.16.1": "0.15.0" is older and gets an update, an equal version does not.
    const FirmwareInfo package{"0.16.1", "fw.zip"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sensor plugged = connected("A1", "1");
        plugged.firmwareVersion = c.version;
        Sensor entry = assignedTo(sensor("A1"));
        entry.lastSyncDateTime = t0;
        const QList<Sensor> assigned = c.assigned ? QList<Sensor>{entry} : QList<Sensor>{};

        const auto step = SensorLists::autorunStep(c.action, plugged, assigned, package);

        // Presence is compared first, so the dereferences below only run when both sides hold a
        // kind.
        ASSERT_EQ(step.has_value(), c.expected.has_value());
        if (!step)
            continue;
        EXPECT_EQ(step->kind, *c.expected);
        EXPECT_EQ(step->sensor.device, plugged.device);
        EXPECT_EQ(step->sensor.athlete, c.assigned ? entry.athlete : std::nullopt);
        EXPECT_EQ(step->sensor.lastSyncDateTime, c.assigned ? entry.lastSyncDateTime : std::nullopt);
    }
    // With no kept package, even a sensor at version "0.1" gets no update step.
    EXPECT_FALSE(SensorLists::autorunStep(AutorunAction::updateFirmware,
                                          connected("A1", "1").withFirmwareVersion("0.1"), {}, std::nullopt))
        << "no kept package";
}

} // namespace
