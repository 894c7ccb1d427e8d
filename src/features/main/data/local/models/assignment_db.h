#pragma once

#include "features/main/data/local/box/box_adapter.h"
#include "features/main/models/assignment.h"

#include <optional>

// Stored form of Assignment (box "assignments"). Missing texts read as "", a missing or absent
// last-sync date as none.
struct AssignmentDb {
    QString sensorName;
    QString athleteId;
    std::optional<QString> lastSyncDateTime; // a date text

    static AssignmentDb fromAssignment(const Assignment& assignment);
    Assignment map() const;

    bool operator==(const AssignmentDb&) const = default;
    QString toString() const;
};

size_t qHash(const AssignmentDb& record, size_t seed = 0);

class AssignmentDbAdapter final : public BoxAdapter<AssignmentDb>
{
public:
    static constexpr int id = 5;
    AssignmentDbAdapter() : BoxAdapter(id) {}
    AssignmentDb readRecord(BoxReader& reader) const override;
    void writeRecord(BoxWriter& writer, const AssignmentDb& record) const override;
};
