#pragma once

#include "features/main/data/local/box/box_adapter.h"
#include "features/main/models/assignment_sync_state.h"

#include <functional>

// Stored form of AssignmentSyncState (box "assignment_sync", key: the user id): the record's
// fields by index. 0: lastChange; 2: the base's update time (null: no base); 4: writerId;
// 5: lastMark; 6: the unanswered writes, each a list of its mark, change and update time read;
// 7 and 8: the pending and the intended changes, each as one list of sensor name, change number
// and athlete id (null for a removal) in turn.
//   {0: 8, 2: "2024-03-05T14:07:00.000001Z", 4: "3f2a9c", 5: 81237, 6: [[90211, 7, "2024-...Z"]],
//    7: ["S1", 7, "ath-1", "S3", 6, null], 8: ["S1", 8, "ath-2"]}
// Records of the earlier layout hold the base's list in field 1 (null: no base) and the pending
// changes without their values in field 3; the lists written were a fourth part of each
// unanswered write, and field 5 held the number of the last write sent, which reads as its mark.
// A number this build cannot have stored (beyond AssignmentSyncState::maxNumber) could not be
// written back: the changes are numbered anew in their order, a write so marked is dropped.
struct AssignmentSyncDb {
    AssignmentSyncState state;
    bool pendingValuesUnknown = false; // the earlier layout

    static AssignmentSyncDb fromState(const AssignmentSyncState& state) { return {state, false}; }
    // Pending changes of the earlier layout count for the value the user's list, `local`, shows.
    AssignmentSyncState map(const std::function<QList<Assignment>()>& local) const;

    bool operator==(const AssignmentSyncDb&) const = default;
    QString toString() const;
};

class AssignmentSyncDbAdapter final : public BoxAdapter<AssignmentSyncDb>
{
public:
    static constexpr int id = 8;
    AssignmentSyncDbAdapter() : BoxAdapter(id) {}
    AssignmentSyncDb readRecord(BoxReader& reader) const override;
    void writeRecord(BoxWriter& writer, const AssignmentSyncDb& record) const override;
};
