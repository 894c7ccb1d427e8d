#include "features/main/usecases/assignment_merge.h"

#include <QSet>

#include <algorithm>

namespace
{

constexpr qsizetype maxStoreKeyBytes = 255;

// `extra` entries whose sensor and athlete both differ from those of every `base` entry.
QList<Assignment> appendUnrelated(QList<Assignment> base, const QList<Assignment>& extra)
{
    QSet<QString> sensors;
    QSet<QString> athletes;
    for (const Assignment& assignment : base) {
        sensors.insert(assignment.sensorName);
        athletes.insert(assignment.athleteId);
    }
    for (const Assignment& assignment : extra) {
        if (!sensors.contains(assignment.sensorName) && !athletes.contains(assignment.athleteId))
            base.append(assignment);
    }
    return base;
}

} // namespace

QList<Assignment> AssignmentMerge::cloudIntoLocal(const QList<AssignmentDto>& cloud, const QList<Assignment>& local)
{
    QList<Assignment> merged = cloudWithLocalSyncTimes(cloud, local);
    QSet<QString> cloudSensors;
    for (const AssignmentDto& entry : cloud)
        cloudSensors.insert(entry.sensorName);
    for (const Assignment& assignment : local) {
        if (!cloudSensors.contains(assignment.sensorName))
            merged.append(assignment);
    }
    return merged;
}

QList<Assignment> AssignmentMerge::cloudWithLocalSyncTimes(const QList<AssignmentDto>& cloud,
                                                           const QList<Assignment>& local)
{
    QList<Assignment> result;
    for (const AssignmentDto& entry : cloud) {
        const auto localMatch = std::find_if(local.begin(), local.end(),
                                             [&](const Assignment& a) { return a.sensorName == entry.sensorName; });
        result.append(Assignment{entry.sensorName, entry.athleteId,
                                 localMatch != local.end() ? localMatch->lastSyncDateTime : std::nullopt});
    }
    return result;
}

QList<Assignment> AssignmentMerge::importIntoLocal(const QList<Assignment>& imported, const QList<Assignment>& local,
                                                   bool overwrite)
{
    return overwrite ? appendUnrelated(imported, local) : appendUnrelated(local, imported);
}

bool AssignmentMerge::fitsStoreKey(const QString& userId, const QString& sensorName)
{
    return (userId + QLatin1Char('_') + sensorName).toUtf8().size() <= maxStoreKeyBytes;
}
