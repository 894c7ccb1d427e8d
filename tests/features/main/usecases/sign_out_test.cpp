/*
 * Checks that SignOut clears the user, credentials, athletes and activities. The assignments and
 * the current activity stay, and they are found again when the same test user signs back in.
 */
#include "features/main/usecases/sign_out.h"

#include "features/main/data/local/local_store.h"
#include "services/generic/crash/crash_service.h"
#include "support/local_store_harness.h"
#include "support/record_printers.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SignOut, DropsTheAccountButKeepsTheUsersOwnDataForTheNextSignIn)
{
    LocalStoreHarness harness;
    LocalStore& store = harness.open();
    QTemporaryDir reports;
    // The crash service reports into a temporary directory, and the callback given to it ignores
    // its int argument.
    CrashService crash(std::make_unique<CrashReporter>(reports.path()), [](int) {});
    harness.signInTestUser();
    Athlete athlete;
    athlete.id = "a1";
    store.saveAthletes({athlete});
    store.saveActivities({"Run"});
    store.saveCurrentActivity("Run");
    Assignment assignment;
    assignment.sensorName = "Tavrick_0001";
    assignment.athleteId = "a1";
    store.saveAssignment(assignment);

    SignOut signOut(store, crash);
    runTask(signOut.call());

    EXPECT_EQ(store.getUser(), std::nullopt);
    EXPECT_EQ(store.getUserCredentials(), std::nullopt);
    EXPECT_EQ(store.getAthletes(), QList<Athlete>{});
    EXPECT_EQ(store.getActivities(), QStringList{});

    harness.signInTestUser();
    EXPECT_EQ(store.getAssignments(), QList<Assignment>{assignment});
    EXPECT_EQ(store.currentActivity(), QString("Run"));
}
