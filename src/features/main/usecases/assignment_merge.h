#pragma once

#include "features/main/data/remote/assignment_dto.h"
#include "features/main/models/assignment.h"

#include <QList>
#include <QString>

// The merge rules of the assignment use cases, as pure functions.
class AssignmentMerge final
{
public:
    // The cloud entries in cloud order, each with the last-sync time of the first local
    // assignment of the same sensor; then the local assignments of sensors the cloud does not
    // name, in local order. So the cloud's athlete wins and the local time stays.
    static QList<Assignment> cloudIntoLocal(const QList<AssignmentDto>& cloud, const QList<Assignment>& local);
    // The cloud entries alone, in cloud order, each with the last-sync time of the first local
    // assignment of the same sensor: the cloud decides which athlete is on which sensor.
    static QList<Assignment> cloudWithLocalSyncTimes(const QList<AssignmentDto>& cloud, const QList<Assignment>& local);
    // With `overwrite`: the imported ones, then each local one whose sensor and athlete both
    // differ from every imported one. Without: the local ones, then each imported one whose
    // sensor and athlete both differ from every local one.
    static QList<Assignment> importIntoLocal(const QList<Assignment>& imported, const QList<Assignment>& local,
                                             bool overwrite);
    // Whether the local store can key the sensor's assignment: "<user id>_<sensor name>" must
    // stay within the store's 255 UTF-8 bytes.
    static bool fitsStoreKey(const QString& userId, const QString& sensorName);
};
