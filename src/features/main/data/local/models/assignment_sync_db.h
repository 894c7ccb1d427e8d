#pragma once

#include "features/main/data/local/box/box_adapter.h"
#include "features/main/models/assignment_sync_state.h"

// Stored form of AssignmentSyncState (box "assignment_sync", key: the user id): the record's
// fields by index, a list of assignments as one list of texts (sensor name and athlete id in
// turn), the pending changes as one list of sensor name and change number in turn, each
// unanswered write as a list of its number, change, update time and assignments.
//   {0: 7, 1: ["S1", "ath-1", "S2", "ath-2"], 2: "2024-03-05T14:07:00.000001Z", 3: ["S3", 7],
//    4: "w3f2a...", 5: 4, 6: [[4, 7, "2024-...Z", ["S1", "ath-1", "S3", "ath-3"]]]}
// A missing base (field 1 absent) means no cloud list was seen yet.
struct AssignmentSyncDb {
    AssignmentSyncState state;

    static AssignmentSyncDb fromState(const AssignmentSyncState& state) { return {state}; }
    AssignmentSyncState map() const { return state; }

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
