#include "features/main/data/local/local_store.h"
#include "features/main/pages/assign_athlete/assign_athlete_cubit.h"
#include "features/main/pages/main/main_cubit.h"
#include "features/main/pages/sensors/sensors_cubit.h"
#include "services/generic/file_storage_service.h"
#include "support/fake_cloud.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/record_printers.h"
#include "support/run_task.h"
#include "support/start_up_environment.h"
#include "support/wait_until.h"
#include "support/whole_app_start.h"

#include <gtest/gtest.h>

namespace
{

const Tag sprint{QStringLiteral("t-1"), QStringLiteral("Sprint")};
const Athlete ada{
    QStringLiteral("ath-1"), QStringLiteral("ada@x.io"), QStringLiteral("Ada"), QStringLiteral("Lovelace"), {}};
const Athlete grace{
    QStringLiteral("ath-2"), QStringLiteral("grace@x.io"), QStringLiteral("Grace"), QStringLiteral("Hopper"), {}};
const QString sensorName = QStringLiteral("A1B2");

nlohmann::ordered_json athleteJson(const Athlete& a)
{
    return {{"account",
             {{"accountId", a.id.toStdString()},
              {"username", a.emailAddress.toStdString()},
              {"firstName", a.firstName.toStdString()},
              {"lastName", a.lastName.toStdString()}}},
            {"tags", nlohmann::ordered_json::array()}};
}

// The whole app started for a signed-in user past onboarding, with Ada on sensor A1B2 and the
// REST service on a loopback fake: the route table has built the main route as for a user.
class MainRouteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cloud.start());
        cloud.installRestRoutes();
        cloud.useInEnvironment();
        qputenv("TAVRICK_PROBE_URLS", (cloud.apiBaseUrl() + QStringLiteral("/")).toUtf8());
        cloud.account().athletesWithTags = nlohmann::ordered_json::array({athleteJson(ada)});
        const auto [access, refresh] = cloud.issueTokens();
        {
            WholeAppStart first; // a first run, which ends at the log-in screen
            LocalStore& store = first.get<LocalStore>();
            store.signedIn({access, refresh, QStringLiteral("coach@example.com"),
                            QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC)},
                           User{QStringLiteral("acc-1"), QStringLiteral("coach@example.com"), QStringLiteral("Cora"),
                                QStringLiteral("Coach")},
                           {ada});
            store.saveActivities({QStringLiteral("Running")});
            store.saveCurrentActivity(QStringLiteral("Running"));
            store.saveShownOnboarding();
            store.saveAssignment({sensorName, ada.id, std::nullopt});
        }
        app = std::make_unique<WholeAppStart>();
        ASSERT_EQ(app->routes(), QStringList{"Main"});
        mainCubit = app->currentPage()->findChild<MainCubit*>();
        sensorsCubit = app->currentPage()->findChild<SensorsCubit*>();
        ASSERT_TRUE(mainCubit && sensorsCubit);
        ASSERT_TRUE(waitUntil([&] { return !sensorsCubit->state().assignedSensors.isEmpty(); }));
    }

    StartUpEnvironment environment;
    FakeCloud cloud;
    std::unique_ptr<WholeAppStart> app;
    MainCubit* mainCubit = nullptr;
    SensorsCubit* sensorsCubit = nullptr;
};

} // namespace

TEST_F(MainRouteTest, TheMainPageTellsTheSensorsTabOfAthletesLogoAndReplacedAssignments)
{
    {
        SCOPED_TRACE("athletes");
        Athlete tagged = grace;
        tagged.tags = {sprint};
        emit mainCubit->athletesUpdated({tagged});
        EXPECT_EQ(sensorsCubit->state().allTags, QList<Tag>{sprint});
    }
    {
        SCOPED_TRACE("team logo");
        app->get<LocalStore>().saveCustomLogoFileName(QStringLiteral("team-logo.png"));
        mainCubit->customLogoUpdated();
        EXPECT_EQ(sensorsCubit->state().customLogoPath,
                  app->get<FileStorageService>().appDocumentsFile(QStringLiteral("team-logo.png")));
    }
    {
        SCOPED_TRACE("replaced assignments");
        // A list the local store does not hold: only the main page can have told it.
        emit mainCubit->assignmentsReplaced({{QStringLiteral("C3D4"), ada.id, std::nullopt}});
        const QList<Sensor> assigned = sensorsCubit->state().assignedSensors;
        ASSERT_EQ(assigned.size(), 1);
        EXPECT_EQ(assigned[0].name, QStringLiteral("C3D4"));
        EXPECT_EQ(assigned[0].athlete, ada);
    }
}

TEST_F(MainRouteTest, TheAssignScreenReachesBackToTheMainPageAndTheSensorsTab)
{
    // The page's own athlete fetch shows that the REST service is reachable.
    ASSERT_TRUE(waitUntil([&] { return cloud.count(FakeCloud::athletesPath) >= 1; }));
    sensorsCubit->autoRunChanged(AutorunAction::syncThenErase);
    QList<ActionStatus> statuses;
    QObject::connect(sensorsCubit, &CubitBase::stateChanged, sensorsCubit, [&] {
        for (const Sensor& sensor : sensorsCubit->state().assignedSensors) {
            if (sensor.name == sensorName)
                statuses << sensor.actionStatus;
        }
    });

    sensorsCubit->assignRequested(sensorsCubit->state().assignedSensors[0]);
    ASSERT_EQ(app->routes(), (QStringList{"Main", "AssignAthlete"}));
    auto* assign = app->currentPage()->findChild<AssignAthleteCubit*>();
    ASSERT_NE(assign, nullptr);

    // A pull-to-refresh fetches the athletes through the main page.
    cloud.account().athletesWithTags = nlohmann::ordered_json::array({athleteJson(ada), athleteJson(grace)});
    runTask(assign->refreshRequested());
    EXPECT_EQ(assign->state().allAthletes(), (QList<Athlete>{ada, grace}));

    // "Assign" tells the sensors tab, which queues the auto-run sync of the sensor.
    LogCapture logs;
    assign->athleteSelected(grace);
    runTask(assign->assignRequested());
    EXPECT_EQ(app->routes(), QStringList{"Main"});
    EXPECT_TRUE(statuses.contains(ActionStatus{ActionStatusCase::QueuedSync{}})) << statuses.size();
    // Nothing answers for the cloud document here: let the write's attempt to read it end.
    EXPECT_TRUE(waitUntil([&] { return !logs.messages("SyncAssignments").filter("Cannot read").isEmpty(); }));
}
