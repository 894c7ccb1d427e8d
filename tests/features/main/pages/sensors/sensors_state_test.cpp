/*
 * Checks SensorsState's derived views on states built by hand with the SensorValues helpers. It
 * covers how live and assigned sensors merge into two lists, and which unplugged assigned sensors
 * stay shown. It also covers their sort order, the drop-down items and the text form. No cubit or
 * page is involved.
 */
#include "features/main/pages/sensors/sensor_lists.h"
#include "features/main/pages/sensors/sensors_state.h"
#include "sensor_values.h"
#include "support/record_printers.h"

#include <gtest/gtest.h>

using namespace ActionStatusCase;

namespace
{

using namespace SensorValues;

TEST(SensorsState, ConnectedSensorsAreListedOnceAsAssignedOrUnassigned)
{
    SensorsState state;
    // A1 is both connected and assigned, L1 only connected, and X9 only assigned with no live
    // match.
    state.liveSensors = {connected("L1", "1"), connected("A1", "2")};
    state.assignedSensors = {assignedTo(sensor("A1")), assignedTo(sensor("X9"))};

    EXPECT_EQ(names(state.liveUnassignedSensors()), QStringList{"L1"});
    ASSERT_EQ(names(state.visibleAssignedSensors()), QStringList{"A1"});
    // The merged entry for A1 carries the live device, not the one stored with the assignment.
    EXPECT_EQ(state.visibleAssignedSensors()[0].device, state.liveSensors[1].device);
    EXPECT_TRUE(state.visibleAssignedSensors()[0].isAssigned());
}

TEST(SensorsState, UnpluggedAssignedSensorsStayOnlyWhileSyncingUpdatingOrJustDoneWithThat)
{
    struct Case {
        const char* name;
        ActionStatus status;
        bool visible;
    };
    // Only in-progress or successful sync and update keep an unplugged assigned sensor in the
    // list. Queued, erase and failure statuses drop it, as does idle.
    const std::vector<Case> cases{
        {"syncing", InProgressSync{5, 10}, true},
        {"updating", InProgressUpdate{}, true},
        {"synced", SuccessSync{true}, true},
        {"updated", SuccessUpdate{}, true},
        {"idle", Idle{}, false},
        {"queued", QueuedSync{}, false},
        {"erasing", InProgressErase{}, false},
        {"erased", SuccessErase{}, false},
        {"sync failed", FailureSync{}, false},
        {"update failed", FailureUpdate{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SensorsState state;
        Sensor unplugged = assignedTo(sensor("A1", c.status));
        // The identifier matches no live sensor, since the live list is empty, so the stored
        // device counts as stale.
        unplugged.device.device.identifier = "7"; // a stale device is not shown
        state.assignedSensors = {unplugged};
        const QList<Sensor> visible = state.visibleAssignedSensors();
        ASSERT_EQ(visible.size(), c.visible ? 1 : 0);
        if (c.visible) {
            // A kept unplugged sensor is shown with SensorLists::noDevice() instead of its stale
            // device.
            EXPECT_EQ(visible[0].device, SensorLists::noDevice());
        }
    }
}

TEST(SensorsState, NeverSeenFirstThenNewestFirstAndEqualTimesKeepTheirOrder)
{
    SensorsState state;
    state.liveSensors = {connected("OLD", "1", t0), connected("NEW", "2", t0.addSecs(60)),
                         connected("SAME1", "3", t0.addSecs(30)), connected("SAME2", "4", t0.addSecs(30))};
    // Newest first: NEW at t0+60, then SAME1 and SAME2 at t0+30 in their input order, then OLD at
    // t0.
    EXPECT_EQ(names(state.liveUnassignedSensors()), (QStringList{"NEW", "SAME1", "SAME2", "OLD"}));

    state.liveSensors = {connected("B2", "1", t0)};
    state.assignedSensors = {assignedTo(sensor("B2", Idle{}, t0)), assignedTo(sensor("C3", InProgressSync{}, {})),
                             assignedTo(sensor("D4", SuccessSync{}, {}))};
    // C3 and D4 have no time at all and come before B2, seen at t0, while keeping their own order.
    EXPECT_EQ(names(state.visibleAssignedSensors()), (QStringList{"C3", "D4", "B2"}));
}

TEST(SensorsState, DropDownEntries)
{
    SensorsState state;
    state.activities = {"Running", "Rowing"};
    state.currentActivity = "Rowing";
    state.currentAutorunAction = AutorunAction::erase;

    ASSERT_EQ(state.activityItems().size(), 2);
    EXPECT_EQ(state.activityItems()[1], (PlainDropdownItem<QString>{"Rowing", "Rowing"}));
    EXPECT_EQ(state.currentActivityItem(), (PlainDropdownItem<QString>{"Rowing", "Rowing"}));
    QStringList labels;
    for (const auto& item : SensorsState::autorunActionItems())
        labels << item.label;
    // The auto-run items are fixed and in this order; the current action erase maps to the item
    // labelled "Erase sensor data".
    EXPECT_EQ(labels, (QStringList{"None", "Sync then erase", "Erase sensor data", "Update firmware"}));
    EXPECT_EQ(state.currentAutorunActionItem(),
              (PlainDropdownItem<AutorunAction>{AutorunAction::erase, "Erase sensor data"}));

    // An activity missing from the list gives no current item rather than a made-up one.
    state.currentActivity = "Cycling";
    EXPECT_EQ(state.currentActivityItem(), std::nullopt);
}

TEST(SensorsState, TextFormListsEveryFieldInOrder)
{
    const SensorsState state = SensorsState::initial("Run", {"Run"}, {}, FirmwareInfo{"0.16.1", "fw.zip"},
                                                     AutorunAction::none, std::nullopt, {});
    // The expected text fixes each field's name, order and rendering, for instance null for an
    // absent logo path and AutorunAction.none.
    EXPECT_EQ(state.toString(),
              "SensorsState(isActionInProgress: false, currentActivity: Run, activities: [Run], "
              "hasBluetoothPermission: true, isBluetoothOn: true, isScanning: false, liveSensors: [], "
              "assignedSensors: [], initialScanTimeElapsed: false, firmwareInfo: FirmwareInfo(version: 0.16.1, "
              "fileName: fw.zip), currentAutorunAction: AutorunAction.none, customLogoPath: null, "
              "newVersionAvailable: false, allTags: [], selectedTags: [])");
}

} // namespace
