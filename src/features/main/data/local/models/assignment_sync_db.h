#pragma once

#include "features/main/data/local/box/box_adapter.h"
#include "features/main/models/assignment_sync_state.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

// Stored form of AssignmentSyncState (box "assignment_sync", key: the user id). The base's
// entries are stored as one list of texts, sensor name and athlete id in turn; the pending
// changes as one list of sensor name and change number in turn.
//   {0: 7, 1: ["S1", "ath-1", "S2", "ath-2"], 2: "2024-03-05T14:07:00.000001Z", 3: ["S3", 7]}
struct AssignmentSyncDb {
    qint64 lastChange = 0;
    std::optional<QStringList> base; // none: no cloud list seen yet
    QString baseUpdateTime;
    QList<std::pair<QString, qint64>> pending;

    static AssignmentSyncDb fromState(const AssignmentSyncState& state);
    AssignmentSyncState map() const;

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
