#include "features/main/usecases/assignment_merge.h"
#include "features/main/usecases/export_assignments.h"
#include "features/main/usecases/import_assignments.h"

#include "features/main/models/user.h"
#include "support/record_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

const QDateTime synced = QDateTime::fromSecsSinceEpoch(1709647620);

Assignment a(const char* sensor, const char* athlete, std::optional<QDateTime> lastSync = std::nullopt)
{
    return {QString::fromUtf8(sensor), QString::fromUtf8(athlete), lastSync};
}

} // namespace

// What this computer knows of the cloud: whether a cloud list was kept, and the pending changes
// (sensor -> the value the user gave it here, none for a removal).
AssignmentSyncState known(bool metBefore, const QMap<QString, std::optional<QString>>& pending = {})
{
    AssignmentSyncState state;
    if (metBefore)
        state.base = AssignmentSyncState::Base{};
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        state.pending.insert(it.key(), {1, *it});
    return state;
}

TEST(AssignmentMerge, CloudAndLocalListsMeetPerSensorAndOnlyTheUsersChangesHereKeepTheLocalValue)
{
    struct Case {
        const char* name;
        AssignmentSyncState state;
        QList<Assignment> local;
        QList<AssignmentDto> cloud;
        QList<Assignment> merged;
    };
    const QString longName(300, u'S');
    const std::vector<Case> cases{
        // Nothing kept before: the cloud's athlete wins, local-only sensors follow.
        {"NoBaseCloudAthleteWinsLocalTimeStays",
         known(false),
         {a("A", "y", synced), a("B", "z")},
         {{"A", "x"}},
         {a("A", "x", synced), a("B", "z")}},
        {"NoBaseCloudOrderFirst",
         known(false),
         {a("A", "9"), a("B", "8")},
         {{"C", "1"}, {"A", "2"}},
         {a("C", "1"), a("A", "2"), a("B", "8")}},
        {"NoBaseFirstLocalMatchGivesTheTime",
         known(false),
         {a("A", "y", synced), a("A", "z")},
         {{"A", "x"}},
         {a("A", "x", synced)}},
        {"NoBaseSameAthleteTwiceIsKept", known(false), {a("B", "x")}, {{"A", "x"}}, {a("A", "x"), a("B", "x")}},
        {"NoBasePendingKeepsTheLocalValue",
         known(false, {{"A", "z"}, {"B", std::nullopt}}),
         {a("A", "z")},
         {{"A", "x"}, {"B", "y"}},
         {a("A", "z")}},
        {"NoBaseASensorNamedTwiceKeepsItsLastAthlete",
         known(false),
         {},
         {{"F", "1"}, {"A", "x"}, {"F", "2"}},
         {a("F", "2"), a("A", "x")}},
        // After a cloud list was kept: what the user changed here keeps its value, the rest
        // follows the cloud.
        {"ChangedHereKeepsTheLocalAthlete",
         known(true, {{"A", "z"}}),
         {a("A", "z", synced), a("B", "y")},
         {{"A", "x"}, {"B", "y"}},
         {a("A", "z", synced), a("B", "y")}},
        {"RemovedHereStaysRemoved",
         known(true, {{"B", std::nullopt}}),
         {a("A", "x")},
         {{"A", "x"}, {"B", "y"}},
         {a("A", "x")}},
        {"AddedHereStays",
         known(true, {{"N", "n"}}),
         {a("A", "x"), a("N", "n")},
         {{"A", "x"}},
         {a("A", "x"), a("N", "n")}},
        {"ChangedOnlyInTheCloudTakesTheCloud",
         known(true),
         {a("A", "x", synced), a("B", "y")},
         {{"C", "v"}, {"A", "w"}, {"B", "y"}},
         {a("C", "v"), a("A", "w", synced), a("B", "y")}},
        {"RemovedOnlyInTheCloudGoes", known(true), {a("A", "x"), a("B", "y")}, {{"A", "x"}}, {a("A", "x")}},
        {"ChangedOnBothSidesKeepsTheLocalOne", known(true, {{"A", "z"}}), {a("A", "z")}, {{"A", "w"}}, {a("A", "z")}},
        {"RemovedHereChangedThereStaysRemoved", known(true, {{"A", std::nullopt}}), {}, {{"A", "w"}}, {}},
        {"ChangedHereRemovedThereStays", known(true, {{"A", "z"}}), {a("A", "z")}, {}, {a("A", "z")}},
        {"PendingBackToTheKeptValueKeepsIt", known(true, {{"A", "x"}}), {a("A", "x")}, {{"A", "y"}}, {a("A", "x")}},
        {"UnchangedOnBothSidesStays", known(true), {a("A", "x", synced)}, {{"A", "x"}}, {a("A", "x", synced)}},
        // A local value the user did not set here (a merge whose record of the cloud could not be
        // kept) is no change of this computer's.
        {"ALocalValueNotChangedHereTakesTheCloud",
         known(true, {{"B", "mine"}}),
         {a("A", "older", synced), a("B", "mine"), a("N", "n")},
         {{"A", "newer"}},
         {a("A", "newer", synced), a("B", "mine")}},
        {"ASensorTheStoreCannotKeyTakesTheCloud",
         known(true, {{longName, "x"}}),
         {Assignment{longName, "x", std::nullopt}},
         {{longName, "y"}},
         {Assignment{longName, "y", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AssignmentMerge::meet(c.cloud, c.local, c.state, QStringLiteral("user-1")), c.merged);
    }
}

TEST(AssignmentSyncState, AnIntendedChangeIsPendingOnceTheLocalListShowsIt)
{
    AssignmentSyncState state;
    state.pending = {{"A", {1, "x"}}, {"B", {1, "y"}}, {"C", {1, std::nullopt}}};
    state.intended = {{"B", {2, "z"}},           // the list still holds the value before it
                      {"C", {2, "c"}},           // shown
                      {"D", {2, std::nullopt}},  // removed, but still in the list
                      {"E", {2, "e2"}},          // the last assignment of a sensor counts
                      {"F", {2, std::nullopt}}}; // removed, and gone from the list
    const QList<Assignment> local{a("A", "x"), a("B", "y"), a("C", "c"), a("D", "d"), a("E", "e1"), a("E", "e2")};
    using Change = AssignmentSyncState::Change;
    EXPECT_EQ(state.pendingAsListed(local),
              (QMap<QString, Change>{
                  {"A", {1, "x"}}, {"B", {1, "y"}}, {"C", {2, "c"}}, {"E", {2, "e2"}}, {"F", {2, std::nullopt}}}));
}
