/*
 * Tests the athlete-assignment screen's state and cubit against the ScreenServices fixture, whose
 * store starts with Anna and Bo saved. The state test checks the query filter and the sort order.
 * The cubit tests build each cubit through make(). Its link records every refresh and sensors-tab
 * notification into events, together with what the store and navigator held at that moment. This
 * lets the tests assert the order of storing, closing and notifying. Other tests pre-assign an
 * athlete to trigger the move confirmation, or fill the disk to check that a failed save changes
 * nothing and can be retried.
 */
#include "features/main/pages/assign_athlete/assign_athlete_cubit.h"

#include "features/main/data/local/local_store.h"
#include "features/main/pages/assign_athlete/assign_athlete_route.h"
#include "support/full_disk.h"
#include "support/record_printers.h"
#include "support/run_task.h"
#include "support/screen_services.h"

#include <QTest>

#include <gtest/gtest.h>

namespace
{

// Builds an athlete from an id and two names; the second field is an empty string and the last is
// default-constructed.
Athlete athlete(const char* id, const char* first, const char* last)
{
    return {QString::fromUtf8(id), QString(), QString::fromUtf8(first), QString::fromUtf8(last), {}};
}

const Athlete anna = athlete("a1", "Anna", "Lindqvist");
const Athlete bo = athlete("a2", "Bo", "Berg");
// Lower-case names put this athlete after every upper-case name when sorting by code units.
const Athlete small = athlete("a3", "anders", "ek");
const Athlete carl = athlete("a4", "Carl", "Anker");

Sensor sensor(const char* name)
{
    return Sensor{}.withName(QString::fromUtf8(name));
}

// Reduces athletes to their display names in order, so assertions compare names rather than whole
// records.
QStringList names(const QList<Athlete>& athletes)
{
    QStringList list;
    for (const Athlete& a : athletes)
        list << a.name();
    return list;
}

TEST(AssignAthleteState, FiltersByFullNameIgnoringCaseAndSortsByCodeUnits)
{
    // The input is given out of order, so each expected list proves sorting and not insertion
    // order.
    const AssignAthleteState state(sensor("S1"), {small, bo, anna, carl}, {});
    struct Case {
        const char* query;
        QStringList expected;
    };
    // "anders ek" comes last because lower-case 'a' sorts after all upper-case letters. "a l"
    // matches only "Anna Lindqvist", so the query is matched as a substring of the whole "first
    // last" name, space included.
    const QList<Case> cases = {
        {"", {"Anna Lindqvist", "Bo Berg", "Carl Anker", "anders ek"}},
        {"an", {"Anna Lindqvist", "Carl Anker", "anders ek"}},
        {"AN", {"Anna Lindqvist", "Carl Anker", "anders ek"}},
        {"a l", {"Anna Lindqvist"}},
        {"berg", {"Bo Berg"}},
        {"zz", {}},
    };
    for (const Case& c : cases) {
        // Labels any failure with the query that produced it.
        SCOPED_TRACE(c.query);
        EXPECT_EQ(names(state.withQuery(QString::fromUtf8(c.query)).filteredAthletes()), c.expected);
    }
}

class AssignAthleteCubitTest : public testing::Test
{
protected:
    // Every cubit test starts with Anna and Bo stored and no assignments.
    AssignAthleteCubitTest() { services.store().saveAthletes({anna, bo}); }

    // The first callback stands in for the main page's refresh: it logs "refresh" and, when
    // refreshedAthletes is set, replaces the stored athletes as a fetch would. The second callback
    // logs the sensor and athlete it is given, the store's assignment for that sensor and the
    // navigator log, so the events prove which steps had already happened.
    std::unique_ptr<AssignAthleteCubit> make(const char* sensorName = "S2")
    {
        AssignAthleteCubit::MainPageLink link{
            [this]() -> QCoro::Task<> {
                events << QStringLiteral("refresh");
                if (refreshedAthletes)
                    services.store().saveAthletes(*refreshedAthletes);
                co_return;
            },
            [this](const Sensor& s) {
                events << QStringLiteral("notified %1 with %2").arg(s.name, s.athlete ? s.athlete->id : "none");
                events << QStringLiteral("stored %1")
                              .arg(services.store().getAssignment(s.name)
                                       ? services.store().getAssignment(s.name)->athleteId
                                       : QStringLiteral("nothing"));
                events << QStringLiteral("routes %1").arg(services.navigatorHost.log.join(','));
            }};
        return std::make_unique<AssignAthleteCubit>(assignAthleteServices(*services.registry, link),
                                                    sensor(sensorName));
    }

    ScreenServices services;
    QStringList events;
    // nullopt means the refresh fetched nothing, so the stored athletes stay as they were.
    std::optional<QList<Athlete>> refreshedAthletes;
};

TEST_F(AssignAthleteCubitTest, AssignStoresThenClosesThenTellsTheSensorsTab)
{
    // Pushing the route and then clearing the log leaves room only for the pop done by Assign.
    services.navigatorHost.push(QStringLiteral("AssignAthlete"), {});
    services.navigatorHost.log.clear();
    auto cubit = make();
    EXPECT_FALSE(cubit->state().canAssign());

    cubit->athleteSelected(bo);
    EXPECT_TRUE(cubit->state().canAssign());
    runTask(cubit->assignRequested());
    // The second call must be a no-op: the expected events hold a single notification.
    runTask(cubit->assignRequested());

    // When the sensors tab is told, the store already holds a2 and the route is already popped, so
    // the order is store, close, notify.
    EXPECT_EQ(events, (QStringList{"notified S2 with a2", "stored a2", "routes pop"})) << "a second Assign is ignored";
    EXPECT_EQ(services.store().getAssignment(QStringLiteral("S2")),
              (Assignment{QStringLiteral("S2"), QStringLiteral("a2"), std::nullopt}));
    services.settleCloud();
}

TEST_F(AssignAthleteCubitTest, AnAthleteOnAnotherSensorMovesOnlyAfterYesAndAssignAsOneChange)
{
    // Anna is on S1 before the screen opens for S2, so selecting her asks for confirmation.
    services.store().saveAssignment({QStringLiteral("S1"), anna.id, std::nullopt});
    auto cubit = make("S2");

    cubit->athleteSelected(anna);
    ASSERT_EQ(services.navigatorHost.sureDialogs.size(), 1u);
    EXPECT_EQ(services.navigatorHost.sureDialogs[0].message,
              QStringLiteral("Anna Lindqvist is already assigned to sensor S1. Would you like to assign to sensor "
                             "S2 instead?"));
    // Until the yes action runs, nothing is selected, which is also the outcome of answering "No".
    EXPECT_EQ(cubit->state().selectedAthlete(), std::nullopt) << "\"No\" changes nothing";

    services.navigatorHost.sureDialogs[0].yesAction();
    EXPECT_EQ(cubit->state().selectedAthlete(), anna);
    EXPECT_TRUE(services.store().getAssignment(QStringLiteral("S1")).has_value()) << "moved only by Assign";
    // assignments() is the snapshot read when the cubit was built, so Yes does not alter it.
    EXPECT_EQ(cubit->state().assignments().size(), 1) << "the list read on opening stays as it was";

    cubit->athleteSelected(anna);
    // The snapshot still shows Anna on S1, so every new selection of her asks again.
    EXPECT_EQ(services.navigatorHost.sureDialogs.size(), 2u) << "asked again after Yes";

    runTask(cubit->assignRequested());
    // Exactly one assignment remains: S1's entry is removed and S2's added in the same change.
    EXPECT_EQ(services.store().getAssignments(),
              QList<Assignment>{(Assignment{QStringLiteral("S2"), anna.id, std::nullopt})});
    services.settleCloud();
}

TEST_F(AssignAthleteCubitTest, AStoreThatCannotKeepTheChangeShowsTheGenericMessageAndTheScreenStays)
{
    services.store().saveAssignment({QStringLiteral("S1"), anna.id, std::nullopt});
    auto cubit = make("S2");
    // Bo is selected first, so the Yes action must replace an existing selection.
    cubit->athleteSelected(bo);
    cubit->athleteSelected(anna);
    ASSERT_EQ(services.navigatorHost.sureDialogs.size(), 1u);
    services.navigatorHost.sureDialogs[0].yesAction();
    {
        // Writes fail only inside this block; leaving it frees the disk for the retry.
        FullDisk full;
        runTask(cubit->assignRequested());
    }
    EXPECT_TRUE(services.store().getAssignment(QStringLiteral("S1")).has_value()) << "anna stays on S1";
    EXPECT_FALSE(services.store().getAssignment(QStringLiteral("S2")).has_value());
    // No events means neither the notify callback nor a route pop happened.
    EXPECT_TRUE(events.isEmpty()) << "neither closed nor told the sensors tab";
    EXPECT_EQ(services.messages(),
              QStringList{QStringLiteral("error: Something unexpected happened. Please try again.")});

    // The retry relies on the selection kept after the failed attempt.
    runTask(cubit->assignRequested()); // tried again once the disk has room
    EXPECT_EQ(services.store().getAssignment(QStringLiteral("S2"))->athleteId, anna.id);
    EXPECT_FALSE(services.store().getAssignment(QStringLiteral("S1")).has_value());
    services.settleCloud();
}

TEST_F(AssignAthleteCubitTest, SearchKeepsTheSelection)
{
    auto cubit = make();
    cubit->athleteSelected(bo);
    // The state trims the spaces around the query.
    cubit->queryChanged(QStringLiteral("  anna "));
    EXPECT_EQ(cubit->state().query(), QStringLiteral("anna"));
    EXPECT_EQ(names(cubit->state().filteredAthletes()), QStringList{"Anna Lindqvist"});
    EXPECT_EQ(cubit->state().selectedAthlete(), bo);
    // Bo is filtered out of view but stays selected, so Assign remains enabled.
    EXPECT_TRUE(cubit->state().canAssign());
}

TEST_F(AssignAthleteCubitTest, RefreshReadsTheStoredAthletesAgainAndAlwaysEnds)
{
    struct Case {
        const char* name;
        std::optional<QList<Athlete>> fetched;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"offline: nothing fetched", std::nullopt, {"Anna Lindqvist", "Bo Berg"}},
        {"fetched", QList<Athlete>{bo, carl}, {"Bo Berg", "Carl Anker"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the athletes each case, since the previous case's refresh may have replaced
        // them.
        services.store().saveAthletes({anna, bo});
        refreshedAthletes = c.fetched;
        events.clear();
        auto cubit = make();
        cubit->athleteSelected(bo);
        cubit->queryChanged(QStringLiteral("o"));

        runTask(cubit->refreshRequested());
        EXPECT_EQ(events, QStringList{"refresh"});
        // allAthletes shows whatever the store holds after the refresh, while the selection and
        // query survive unchanged.
        EXPECT_EQ(names(cubit->state().allAthletes()), c.expected);
        EXPECT_EQ(cubit->state().selectedAthlete(), bo);
        EXPECT_EQ(cubit->state().query(), QStringLiteral("o"));
        // Even the offline case shows no message.
        EXPECT_TRUE(services.messages().isEmpty());
    }
}

} // namespace
