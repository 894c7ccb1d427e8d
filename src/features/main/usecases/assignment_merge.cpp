/*
 * Pure merge rules for assignment lists. athletesOf turns a list into a sensor-to-athlete map in
 * which the last entry wins, and firstOfSensor finds the first local entry whose sync time is
 * kept. meet walks the cloud's entries, one per sensor, and then the local-only sensors;
 * state.pending and state.base decide which side wins.
 */
#include "features/main/usecases/assignment_merge.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace
{

// The limit is compared against the UTF-8 byte count of the key, not its character count.
constexpr qsizetype maxStoreKeyBytes = 255;

// `extra` entries whose sensor and athlete both differ from those of every `base` entry.
QList<Assignment> appendUnrelated(QList<Assignment> base, const QList<Assignment>& extra)
{
    // For example, with base [S1→A] and extra [S1→B, S2→A, S3→C], S1 clashes on the sensor and S2
    // on the athlete, so only S3 is appended.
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

// Sensor name -> athlete; the last entry of a sensor wins, as in the local store.
template <typename Entry> QHash<QString, QString> athletesOf(const QList<Entry>& entries)
{
    QHash<QString, QString> athletes;
    // insert overwrites, so [S1→A, S1→B] maps S1 to B.
    for (const Entry& entry : entries)
        athletes.insert(entry.sensorName, entry.athleteId);
    return athletes;
}

std::optional<QString> valueOf(const QHash<QString, QString>& athletes, const QString& sensorName)
{
    const auto it = athletes.constFind(sensorName);
    return it == athletes.constEnd() ? std::nullopt : std::optional(*it);
}

// The first local assignment of the sensor, or local.end().
QList<Assignment>::const_iterator firstOfSensor(const QList<Assignment>& local, const QString& sensorName)
{
    return std::find_if(local.begin(), local.end(), [&](const Assignment& a) { return a.sensorName == sensorName; });
}

} // namespace

QList<Assignment> AssignmentMerge::meet(const QList<AssignmentDto>& cloud, const QList<Assignment>& local,
                                        const AssignmentSyncState& state, const QString& userId)
{
    const QHash<QString, QString> localAthletes = athletesOf(local);
    QList<Assignment> merged;
    QSet<QString> cloudSensors;
    for (const AssignmentDto& entry : perSensor(cloud)) {
        cloudSensors.insert(entry.sensorName);
        const auto mine = firstOfSensor(local, entry.sensorName);
        // A sensor the store cannot key, or one with no pending local change, takes the cloud's
        // athlete, with the sync time of its first local entry.
        if (!fitsStoreKey(userId, entry.sensorName) || !state.pending.contains(entry.sensorName)) {
            merged.append(Assignment{entry.sensorName, entry.athleteId,
                                     mine != local.end() ? mine->lastSyncDateTime : std::nullopt});
        } else if (mine != local.end()) {
            // For a pending sensor the athlete comes from the last local entry, as the store keeps
            // it, and the sync time from the first.
            merged.append(mine->withAthleteId(localAthletes.value(entry.sensorName)));
        } // else removed here
    }
    QSet<QString> added;
    for (const Assignment& mine : local) {
        // Sensors already taken from the cloud, and local duplicates, are skipped so that each
        // sensor appears once.
        if (cloudSensors.contains(mine.sensorName) || added.contains(mine.sensorName))
            continue;
        // Not in the cloud: new here, or removed there. Without a base, kept as at sign-in.
        if (!state.base || state.pending.contains(mine.sensorName)) {
            // With a base, a local-only sensor that is not pending was removed in the cloud and is
            // dropped; without a base, every local-only sensor is kept.
            merged.append(mine.withAthleteId(localAthletes.value(mine.sensorName)));
            added.insert(mine.sensorName);
        }
    }
    return merged;
}

QList<Assignment> AssignmentMerge::cloudWithLocalSyncTimes(const QList<AssignmentDto>& cloud,
                                                           const QList<Assignment>& local)
{
    QList<Assignment> result;
    for (const AssignmentDto& entry : cloud) {
        const auto localMatch = firstOfSensor(local, entry.sensorName);
        // Nothing is deduplicated here, so a sensor listed twice in the cloud appears twice in the
        // result.
        result.append(Assignment{entry.sensorName, entry.athleteId,
                                 localMatch != local.end() ? localMatch->lastSyncDateTime : std::nullopt});
    }
    return result;
}

QList<AssignmentDto> AssignmentMerge::perSensor(const QList<AssignmentDto>& cloud)
{
    const QHash<QString, QString> athletes = athletesOf(cloud);
    QList<AssignmentDto> result;
    QSet<QString> seen;
    for (const AssignmentDto& entry : cloud) {
        // Each sensor keeps the position where it first appears and its last value: [S1→A, S2→B,
        // S1→C] gives [S1→C, S2→B].
        if (!seen.contains(entry.sensorName)) {
            seen.insert(entry.sensorName);
            result.append({entry.sensorName, athletes.value(entry.sensorName)});
        }
    }
    return result;
}

QSet<QString> AssignmentMerge::differingSensors(const QList<Assignment>& mine, const QList<AssignmentDto>& cloud)
{
    const QHash<QString, QString> a = athletesOf(mine);
    const QHash<QString, QString> b = athletesOf(cloud);
    QSet<QString> differing;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        // valueOf gives nullopt for a sensor missing from the cloud, and nullopt never equals an
        // athlete, so local-only sensors count as differing.
        if (valueOf(b, it.key()) != *it)
            differing.insert(it.key());
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        // Cloud-only sensors are added here, since the first loop already compared every sensor
        // the two lists share.
        if (!a.contains(it.key()))
            differing.insert(it.key());
    }
    return differing;
}

QList<Assignment> AssignmentMerge::importIntoLocal(const QList<Assignment>& imported, const QList<Assignment>& local,
                                                   bool overwrite)
{
    // The first argument to appendUnrelated wins every clash.
    return overwrite ? appendUnrelated(imported, local) : appendUnrelated(local, imported);
}

bool AssignmentMerge::fitsStoreKey(const QString& userId, const QString& sensorName)
{
    // For example, a 28-byte user id plus "_" leaves 226 bytes for the sensor name; a non-ASCII
    // character takes more than one of those bytes.
    return (userId + QLatin1Char('_') + sensorName).toUtf8().size() <= maxStoreKeyBytes;
}
