/*
 * Drives SettingsCubit through the ScreenServices fixture and checks its state, the local store,
 * files in the documents directory, and the dialogs, routes and messages the fixture records. Each
 * test builds its cubit with make(). make() counts logo-changed callbacks and records
 * isActionInProgress on every stateChanged, so a busyChanges of {true, false} means the action
 * raised and cleared the flag in exactly two state changes. Yes/no confirmations are only recorded
 * by the navigator host, and answer() runs the yes action of the last one. Background work is
 * awaited with runTask, or by polling for the first message with QTest::qWaitFor.
 */
#include "features/main/pages/settings/settings_cubit.h"

#include "features/common/data/local/app_info_store.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/settings/settings_route.h"
#include "services/generic/file_storage_service.h"
#include "support/file_contents.h"
#include "support/full_disk.h"
#include "support/local_store_harness.h"
#include "support/picker_failures.h"
#include "support/record_printers.h"
#include "support/run_task.h"
#include "support/screen_services.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

class SettingsCubitTest : public testing::Test
{
protected:
    // Builds a cubit on the fixture's registry. The callback given to settingsServices is the one
    // the cubit calls after a logo change, and logoUpdates counts those calls.
    std::unique_ptr<SettingsCubit> make()
    {
        auto cubit = std::make_unique<SettingsCubit>(settingsServices(*services.registry, [this] { ++logoUpdates; }));
        // The cubit is also the connection's context, so the lambda is disconnected when that
        // cubit is destroyed, and cubits from earlier loop rounds stop writing to busyChanges.
        QObject::connect(cubit.get(), &CubitBase::stateChanged, cubit.get(),
                         [this, c = cubit.get()] { busyChanges << c->state().isActionInProgress; });
        return cubit;
    }
    // Answers the last yes/no dialog.
    void answer(bool yes)
    {
        // ASSERT here only leaves this helper, not the calling test, which then goes on with its
        // own checks.
        ASSERT_FALSE(services.navigatorHost.sureDialogs.empty());
        // A no answer runs nothing, which is how tests check that the confirmed action never
        // started.
        if (yes)
            services.navigatorHost.sureDialogs.back().yesAction();
    }

    ScreenServices services;
    // Calls of the logo-changed callback across every cubit this fixture built; never reset.
    int logoUpdates = 0;
    // isActionInProgress as seen after each stateChanged, in order.
    QList<bool> busyChanges;
};

TEST_F(SettingsCubitTest, StartsFromTheStoreAndReadsTheVersion)
{
    // Saved before make() because the cubit takes its initial choice from the store when it is
    // built.
    services.store().saveNumDaysKeepUploads(30);
    auto cubit = make();
    const SettingsState& state = cubit->state();
    EXPECT_EQ(state.user, LocalStoreHarness::testUser());
    EXPECT_EQ(state.versionName, QString()) << "until the page has started";
    EXPECT_EQ(state.customLogoPath, std::nullopt);
    EXPECT_TRUE(state.overwriteInCaseOfConflict);
    // The stored 30 selects the item valued 30, labelled 1 month; labels and values below are
    // checked in order.
    EXPECT_EQ(state.selectedNumDaysItem(), (PlainDropdownItem<int>{30, "1 month"}));
    QStringList labels;
    QList<int> values;
    for (const auto& item : state.numDaysItems) {
        labels << item.label;
        values << item.value;
    }
    EXPECT_EQ(labels, (QStringList{"1 day", "5 days", "2 weeks", "1 month", "6 months", "forever"}));
    EXPECT_EQ(values, (QList<int>{1, 5, 14, 30, 180, 0}));

    // pageStarted is what fills versionName, from AppInfoStore.
    cubit->pageStarted();
    EXPECT_EQ(cubit->state().versionName, services.registry->get<AppInfoStore>().currentVersionFull());
    EXPECT_FALSE(cubit->state().versionName.isEmpty());
}

TEST_F(SettingsCubitTest, EveryFifthTapOnTheVersionOpensTheDeveloperTools)
{
    struct Case {
        int taps;
        int opened;
        int countAfter;
    };
    // With 4 taps nothing opens and 4 are counted. The fifth tap pushes Dev and resets the count,
    // so 9 taps open once and leave 4, and 10 taps open twice and leave 0.
    for (const Case& c : QList<Case>{{4, 0, 4}, {5, 1, 0}, {9, 1, 4}, {10, 2, 0}}) {
        SCOPED_TRACE(c.taps);
        // The navigator log is shared by all cases, while each case gets a fresh cubit whose count
        // starts at zero.
        services.navigatorHost.log.clear();
        auto cubit = make();
        for (int i = 0; i < c.taps; ++i)
            cubit->devRequested();
        EXPECT_EQ(services.navigatorHost.log.count(QStringLiteral("push:Dev")), c.opened);
        EXPECT_EQ(cubit->state().numConcurrentClicks, c.countAfter);
    }
}

TEST_F(SettingsCubitTest, KeepUploadsChoiceIsStoredAndForeverIsZero)
{
    auto cubit = make();
    // 0 is the value of the forever item, and it is written to the store at once.
    cubit->numDaysChanged(0);
    EXPECT_EQ(cubit->state().numDaysKeepUploads, 0);
    EXPECT_EQ(cubit->state().selectedNumDaysItem(), (PlainDropdownItem<int>{0, "forever"}));
    EXPECT_EQ(services.store().numDaysKeepUploads(), 0);
    EXPECT_EQ(make()->state().numDaysKeepUploads, 0) << "a new tab reads the stored choice";
}

TEST_F(SettingsCubitTest, OverwriteOnConflictIsNotStored)
{
    auto cubit = make();
    // The toggle changes only this cubit's state; a fresh cubit starts ticked again.
    cubit->overwriteInCaseOfConflictToggled();
    EXPECT_FALSE(cubit->state().overwriteInCaseOfConflict);
    EXPECT_TRUE(make()->state().overwriteInCaseOfConflict);
}

TEST_F(SettingsCubitTest, DeletesAllUploadedRecordingsOnlyAfterYes)
{
    const Upload done{
        "u1", "S1", "a1", "u1.asi", QDateTime(QDate(2024, 3, 1), QTime(10, 0)), UploadStatus::success, std::nullopt};
    // Another id and file, and in progress, so it is not among the uploaded recordings.
    const Upload running = done.withId("u2").withAsiFileName("u2.asi").withStatus(UploadStatus::inProgress);
    for (const Upload& u : {done, running}) {
        services.store().saveUpload(u);
        writeFile(services.files().appDocumentsFile(u.asiFileName), "bytes");
    }
    auto cubit = make();

    cubit->deleteAllUploadsRequested();
    ASSERT_EQ(services.navigatorHost.sureDialogs.size(), 1u);
    EXPECT_EQ(services.navigatorHost.sureDialogs[0].message,
              QStringLiteral("Are you sure you want to delete all uploaded .asi files?"));
    answer(false);
    EXPECT_EQ(services.store().getUploads().size(), 2);

    cubit->deleteAllUploadsRequested();
    answer(true);
    // Deletion runs in the background; its final message marks the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services.messages().isEmpty(); }));
    // Only the successful upload is removed; the in-progress one keeps its record.
    EXPECT_EQ(services.store().getUploads(), QList<Upload>{running});
    EXPECT_FALSE(QFile::exists(services.files().appDocumentsFile(done.asiFileName)));
    EXPECT_EQ(services.messages(), QStringList{"info: Successfully deleted all uploaded .asi files"});
    EXPECT_EQ(busyChanges, (QList<bool>{true, false}));
}

TEST_F(SettingsCubitTest, DeleteAllWithAStuckFileDeletesTheOthersAndShowsTheError)
{
    const Upload done{
        "u1", "S1", "a1", "u1.asi", QDateTime(QDate(2024, 3, 1), QTime(10, 0)), UploadStatus::success, std::nullopt};
    const Upload stuck = done.withId("u2").withAsiFileName("u2.asi");
    services.store().saveUpload(done);
    services.store().saveUpload(stuck);
    writeFile(services.files().appDocumentsFile(done.asiFileName), "bytes");
    // A folder with content stands where the recording was: it cannot be deleted like a file.
    const QString stuckPath = services.files().appDocumentsFile(stuck.asiFileName);
    // mkpath creates both the folder at the recording's path and a child inside it.
    ASSERT_TRUE(QDir().mkpath(stuckPath + QStringLiteral("/inside")));
    auto cubit = make();

    cubit->deleteAllUploadsRequested();
    answer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services.messages().isEmpty(); }));
    EXPECT_EQ(services.messages(), QStringList{"error: Something unexpected happened. Please try again."});
    // The message stays generic; the path that failed goes only into the details of the first
    // messenger request.
    EXPECT_TRUE(services.messengerHost.requests[0].details.value_or(QString()).contains(stuckPath));
    EXPECT_EQ(services.store().getUploads(), QList<Upload>{stuck}) << "the stuck recording keeps its record";
    // A failure on one file does not stop the deletion of the others.
    EXPECT_FALSE(QFile::exists(services.files().appDocumentsFile(done.asiFileName)));
    EXPECT_EQ(busyChanges, (QList<bool>{true, false}));
}

TEST_F(SettingsCubitTest, LogOutAfterYesSignsOutAndShowsTheLogIn)
{
    auto cubit = make();
    cubit->signOutRequested();
    EXPECT_EQ(services.navigatorHost.sureDialogs.back().message, QStringLiteral("Are you sure you want to log out?"));
    answer(false);
    EXPECT_TRUE(services.store().getUser().has_value());

    cubit->signOutRequested();
    answer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.navigatorHost.routes == QStringList{"LogIn"}; }));
    EXPECT_FALSE(services.store().getUser().has_value());
    // Busy is never cleared here after the sign-out.
    EXPECT_TRUE(cubit->state().isActionInProgress) << "the tab goes away with the main page";
}

TEST_F(SettingsCubitTest, WhatTheStoreCannotWriteShowsTheGenericMessageAndChangesNothing)
{
    auto cubit = make();
    // The log-out dialog is opened before the disk fills, so that its yes action runs while writes
    // fail.
    cubit->signOutRequested();
    {
        // Store writes fail only while this object lives, up to the closing brace; the checks
        // below run with a writable store.
        FullDisk full;
        cubit->numDaysChanged(0);
        answer(true);
    }
    // The failed write leaves both the state and the store at 14, the fixture's stored choice.
    EXPECT_EQ(cubit->state().numDaysKeepUploads, 14);
    EXPECT_EQ(services.store().numDaysKeepUploads(), 14);
    EXPECT_TRUE(services.store().getUser().has_value());
    EXPECT_TRUE(services.navigatorHost.routes.isEmpty()) << "still signed in: the log-in screen is not shown";
    EXPECT_FALSE(cubit->state().isActionInProgress);
    // One generic message for the failed choice and one for the failed sign-out.
    EXPECT_EQ(services.messages(),
              QStringList(2, QStringLiteral("error: Something unexpected happened. Please try again.")));
}

TEST_F(SettingsCubitTest, ANewLogoReplacesTheOldOneAndTellsTheSensorsTab)
{
    const QString oldLogo = services.files().appDocumentsFile(QStringLiteral("custom_logo_old.png"));
    writeFile(oldLogo, "old");
    services.store().saveCustomLogoFileName(QStringLiteral("custom_logo_old.png"));
    auto cubit = make();
    EXPECT_EQ(cubit->state().customLogoPath, oldLogo);

    // pickNext makes a file written outside the documents directory the picker's next answer.
    services.pickNext(services.writeOutside(QStringLiteral("team.logo.png"), "new image"));
    runTask(cubit->customLogoEditRequested());

    const std::optional<QString> name = services.store().getCustomLogoFileName();
    ASSERT_TRUE(name.has_value());
    static const QRegularExpression pattern(
        QStringLiteral("^custom_logo_[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}\\.png$"));
    EXPECT_TRUE(pattern.match(*name).hasMatch()) << name->toStdString();
    EXPECT_EQ(cubit->state().customLogoPath, services.files().appDocumentsFile(*name));
    EXPECT_EQ(readFile(services.files().appDocumentsFile(*name)), QByteArray("new image"));
    EXPECT_FALSE(QFile::exists(oldLogo));
    EXPECT_EQ(logoUpdates, 1);
    EXPECT_EQ(busyChanges, (QList<bool>{true, false}));
}

TEST_F(SettingsCubitTest, AFailedOrCancelledPickKeepsTheOldLogo)
{
    const QString oldLogo = services.files().appDocumentsFile(QStringLiteral("custom_logo_old.png"));
    writeFile(oldLogo, "old");
    services.store().saveCustomLogoFileName(QStringLiteral("custom_logo_old.png"));
    const QString missing = services.home.filePath(QStringLiteral("vanished.png"));
    // pickerFailures supplies, per case, the open dialog's answer and the messages expected for
    // it.
    for (const PickerFailure& c : pickerFailures(missing)) {
        SCOPED_TRACE(c.name);
        // Messages and busy flags are cleared per case, since the fixture is shared across cases.
        services.messengerHost.requests.clear();
        busyChanges.clear();
        services.dialogs->openAnswer = c.answer;
        auto cubit = make();

        runTask(cubit->customLogoEditRequested());
        EXPECT_EQ(services.messages(), c.messages);
        EXPECT_EQ(services.store().getCustomLogoFileName(), QStringLiteral("custom_logo_old.png"));
        EXPECT_EQ(cubit->state().customLogoPath, oldLogo);
        EXPECT_FALSE(cubit->state().isActionInProgress);
        EXPECT_EQ(readFile(oldLogo), QByteArray("old"));
        // logoUpdates is never reset, so 0 here means no case so far called the callback.
        EXPECT_EQ(logoUpdates, 0);
    }
    // After every case, only the old logo matches custom_logo_* in the documents directory.
    const QStringList logos =
        QDir(services.files().appDocumentsDir()).entryList({QStringLiteral("custom_logo_*")}, QDir::Files);
    EXPECT_EQ(logos, QStringList{"custom_logo_old.png"}) << "no half-kept copy is left behind";
}

TEST_F(SettingsCubitTest, AFailingExportIsShownAndDoesNotLeaveTheTabBusy)
{
    auto cubit = make();
    // A save target inside a missing directory cannot be written.
    services.dialogs->saveAnswer = services.home.filePath(QStringLiteral("missing/dir/a.csv"));
    runTask(cubit->exportAssignmentsRequested());
    EXPECT_EQ(services.messages(), QStringList{"error: Something unexpected happened. Please try again."});
    // Busy rises and falls even though the write failed.
    EXPECT_EQ(busyChanges, (QList<bool>{true, false}));
}

TEST_F(SettingsCubitTest, ImportUsesTheConflictRuleAndClearsBusy)
{
    // Athlete a1 exists and sensor S1 is already assigned to a0, while the CSV below assigns S1 to
    // a1.
    services.store().saveAthletes({Athlete{"a1", "a@example.com", "Ann", "Lee", {}}});
    services.store().saveAssignment({"S1", "a0", std::nullopt});
    services.pickNext(services.writeOutside(QStringLiteral("in.csv"), "Sensor name,Athlete ID\nS1,a1\n"));
    auto cubit = make();
    // Switches from the default overwrite to keeping stored assignments on conflict.
    cubit->overwriteInCaseOfConflictToggled();

    runTask(cubit->importAssignmentsRequested());
    services.settleCloud();
    EXPECT_EQ(services.store().getAssignment(QStringLiteral("S1"))->athleteId, QStringLiteral("a0"))
        << "without overwriting, the stored assignment wins";
    EXPECT_FALSE(cubit->state().isActionInProgress);
}

TEST_F(SettingsCubitTest, CheckForUpdatesAlwaysAnswersAndClearsBusy)
{
    auto cubit = make();
    runTask(cubit->checkForUpdatesRequested());
    EXPECT_EQ(services.updatePrompt->events, QStringList{"failed"}) << "no feed answers in this test";
    EXPECT_EQ(busyChanges, (QList<bool>{true, false}));
}

} // namespace
