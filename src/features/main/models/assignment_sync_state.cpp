/*
 * Implements the sync-state records' text forms and the query that folds intended changes into
 * pending ones. textOf prints a change map in key order as "{sensor: Change(...), ...}".
 * pendingAsListed keeps an intended change only where the local list shows the same athlete for
 * its sensor, or shows no row when the change is a removal.
 */
#include "features/main/models/assignment_sync_state.h"

#include "features/common/utils/text_form.h"

#include <QHash>
#include <QStringList>

namespace
{

QString textOf(const QMap<QString, AssignmentSyncState::Change>& changes)
{
    QStringList entries;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        entries << it.key() + QStringLiteral(": ") + it.value().toString();
    return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace

QString AssignmentSyncState::Base::toString() const
{
    return TextForm::Builder(QStringLiteral("Base")).field("updateTime", updateTime).str();
}

QString AssignmentSyncState::Change::toString() const
{
    return TextForm::Builder(QStringLiteral("Change")).field("number", number).field("athleteId", athleteId).str();
}

QString AssignmentSyncState::Write::toString() const
{
    return TextForm::Builder(QStringLiteral("Write"))
        .field("mark", mark)
        .field("change", change)
        .field("readUpdateTime", readUpdateTime)
        .str();
}

QMap<QString, AssignmentSyncState::Change> AssignmentSyncState::pendingAsListed(const QList<Assignment>& local) const
{
    QHash<QString, QString> athletes;
    // A later row for the same sensor overwrites an earlier one in the hash, so the last row in
    // `local` decides.
    for (const Assignment& assignment : local)
        athletes.insert(assignment.sensorName, assignment.athleteId);
    QMap<QString, Change> listed = pending;
    for (auto it = intended.cbegin(); it != intended.cend(); ++it) {
        const auto shown = athletes.constFind(it.key());
        // A sensor with no row reads as nullopt, which matches a removal. Intended {S1: none} with
        // no S1 row is taken. Intended {S1: "a"} while the list shows "b" leaves pending's S1 as
        // it was.
        if ((shown == athletes.constEnd() ? std::nullopt : std::optional(*shown)) == it->athleteId)
            listed.insert(it.key(), *it);
    }
    return listed;
}

QString AssignmentSyncState::toString() const
{
    return TextForm::Builder(QStringLiteral("AssignmentSyncState"))
        .field("base", base)
        .field("pending", textOf(pending))
        .field("intended", textOf(intended))
        .field("lastChange", lastChange)
        .field("writerId", writerId)
        .field("lastMark", lastMark)
        .field("unanswered", unanswered)
        .str();
}
