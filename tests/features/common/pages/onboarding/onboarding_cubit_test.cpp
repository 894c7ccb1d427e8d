/*
 * Tests the onboarding items, the text forms of OnboardingState and MigratedState, OnboardingCubit
 * and MigratedCubit. The fixture opens a LocalStore through LocalStoreHarness and attaches the
 * navigator to a recording host. It records the page index from each state the cubit emits.
 * Navigation shows up as lines in the host's log.
 */
#include "features/common/pages/migrated/migrated_cubit.h"
#include "features/common/pages/onboarding/onboarding_cubit.h"
#include "features/common/pages/onboarding/onboarding_item.h"

#include "app/app_navigator.h"
#include "support/local_store_harness.h"
#include "support/qt_printers.h"
#include "support/recording_navigator_host.h"

#include <gtest/gtest.h>

namespace
{

struct OnboardingCubitTest : ::testing::Test {
    OnboardingCubitTest()
    {
        navigator.attach(&host);
        QObject::connect(&cubit, &CubitBase::stateChanged, &cubit,
                         [this] { states << cubit.state().currentPageIndex; });
    }
    LocalStoreHarness local;
    LocalStore& store = local.open(true);
    RecordingNavigatorHost host;
    AppNavigator navigator;
    OnboardingCubit cubit{{navigator, store}};
    QList<int> states;
};

} // namespace

// There are five items with indices 0 to 4, and image names count from 1, so index 0 uses
// onboarding1.png. Only the last item has an empty message, and doneOnboardingIndex is 4.
TEST(OnboardingItems, FivePagesTheLastOneWithoutMessage)
{
    const QList<OnboardingItem>& items = OnboardingItems::items();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(OnboardingItems::doneOnboardingIndex, items.size() - 1);
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].index, i);
        EXPECT_EQ(items[i].imageUri, QStringLiteral("assets/images/onboarding%1.png").arg(i + 1));
        EXPECT_EQ(items[i].msg.isEmpty(), i == 4);
    }
    EXPECT_EQ(items[0].title, "Tracking your performance");
    EXPECT_EQ(items[4].toString(),
              "OnboardingItem(index: 4, imageUri: assets/images/onboarding5.png, title: All done!, "
              "subtitle: You are ready to start tracking your performance., msg: )");
    EXPECT_EQ(OnboardingState{2}.toString(), "OnboardingState(currentPageIndex: 2)");
    EXPECT_EQ(MigratedState{}.toString(), "MigratedState()");
}

TEST_F(OnboardingCubitTest, FollowsTheReportedPage)
{
    // Reporting the page that is already current emits nothing, so the second 1 adds no state. A
    // jump from 1 straight to 4 is accepted.
    for (int index : {1, 1, 2, 1, 4})
        cubit.pageChanged(index);
    EXPECT_EQ(states, (QList<int>{1, 2, 1, 4}));
}

TEST_F(OnboardingCubitTest, StartAndSkipMarkOnboardingShownAndOpenTheMainPage)
{
    // Each pass uses a new store, so the flag starts false. Opening the harness again checks that
    // the flag was saved, not only held in memory.
    for (bool start : {true, false}) {
        SCOPED_TRACE(start ? "start" : "skip");
        LocalStoreHarness fresh;
        LocalStore& freshStore = fresh.open(true);
        OnboardingCubit onboarding({navigator, freshStore});
        host.log.clear();
        ASSERT_FALSE(freshStore.shownOnboarding());

        start ? onboarding.startRequested() : onboarding.skipRequested();

        EXPECT_EQ(host.log, QStringList{"replaceAll:Main"});
        EXPECT_TRUE(freshStore.shownOnboarding());
        fresh.open(); // as after a restart
        EXPECT_TRUE(fresh.store().shownOnboarding());
    }
}

// nextRequested logs one navigation to Onboarding.
TEST(MigratedCubit, NextOpensOnboarding)
{
    RecordingNavigatorHost host;
    AppNavigator navigator;
    navigator.attach(&host);
    MigratedCubit cubit({navigator});
    cubit.nextRequested();
    EXPECT_EQ(host.log, QStringList{"replaceAll:Onboarding"});
}
