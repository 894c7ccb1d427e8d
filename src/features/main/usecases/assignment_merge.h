#pragma once

#include "features/main/data/remote/assignment_dto.h"
#include "features/main/models/assignment.h"
#include "features/main/models/assignment_sync_state.h"

#include <QList>
#include <QSet>
#include <QString>

// The merge rules of the assignment use cases, as pure functions. Lists compare per sensor
// name: a sensor's value is its athlete, or its absence.
class AssignmentMerge final
{
public:
    // A cloud list met with the local list, per sensor, against what this computer knew of the
    // cloud (`state`, whose pending changes the local list shows): a sensor changed here (pending;
    // a removal is a change) keeps the local value. Any other takes the cloud's value; when the
    // cloud does not name it, it goes with a base (the last cloud list seen and kept: removed
    // there) and stays without one (as at sign-in). Sensor names the local store cannot key
    // (`userId`) always take the cloud's value. Cloud order first, then local-only sensors in
    // local order; local last-sync times stay.
    static QList<Assignment> meet(const QList<AssignmentDto>& cloud, const QList<Assignment>& local,
                                  const AssignmentSyncState& state, const QString& userId);
    // The cloud entries alone, in cloud order, each with the last-sync time of the first local
    // assignment of the same sensor: the cloud decides which athlete is on which sensor.
    static QList<Assignment> cloudWithLocalSyncTimes(const QList<AssignmentDto>& cloud, const QList<Assignment>& local);
    // One entry per sensor, where it first appears, with the last athlete given for it (the one
    // the local store keeps).
    static QList<AssignmentDto> perSensor(const QList<AssignmentDto>& cloud);
    // The sensors whose value differs between the two lists.
    static QSet<QString> differingSensors(const QList<Assignment>& mine, const QList<AssignmentDto>& cloud);
    // With `overwrite`: the imported ones, then each local one whose sensor and athlete both
    // differ from every imported one. Without: the local ones, then each imported one whose
    // sensor and athlete both differ from every local one.
    static QList<Assignment> importIntoLocal(const QList<Assignment>& imported, const QList<Assignment>& local,
                                             bool overwrite);
    // Whether the local store can key the sensor's assignment: "<user id>_<sensor name>" must
    // stay within the store's 255 UTF-8 bytes.
    static bool fitsStoreKey(const QString& userId, const QString& sensorName);
};
