/*
 * Checks that a failed save or edit is reported softly. Each case drives a real cubit over
 * ScreenServices and makes the write fail. It then checks three things: no exception escapes, the
 * messenger gets exactly one generic error, and that error's details name the cause. The first
 * test points the save dialog at a path under an ordinary file, so the copy cannot be created, and
 * checks that nothing beside that file changed. The second test gives the boxes a RecordedBoxFiles
 * that fails flushes of the named box files, so edits that reach the store cannot be made durable.
 */
#include "features/main/data/local/local_store.h"
#include "features/main/pages/dev/dev_cubit.h"
#include "features/main/pages/dev/dev_route.h"
#include "features/main/pages/main/main_route.h"
#include "features/main/pages/settings/settings_cubit.h"
#include "features/main/pages/settings/settings_route.h"
#include "features/main/pages/uploads/uploads_cubit.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/log_service.h"
#include "support/file_contents.h"
#include "support/run_task.h"
#include "support/screen_services.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Saves a copy through one of the screens that offer one.
using Save = std::function<void(ScreenServices&)>;

// Exports assignments through the settings screen; the busy flag must be cleared again once the
// failure has been reported.
void exportAssignments(ScreenServices& services)
{
    SettingsCubit cubit(settingsServices(*services.registry, [] {}));
    runTask(cubit.exportAssignmentsRequested());
    EXPECT_FALSE(cubit.state().isActionInProgress);
}

// Stores an athlete, an upload for that athlete and its recording in the documents folder, so the
// uploads screen lists one upload with a file to copy; the share request takes that first listed
// upload.
void downloadRecording(ScreenServices& services)
{
    services.store().saveAthletes({Athlete{"a1", "ann@example.com", "Ann", "Lee", {}}});
    const Upload upload{
        "u1", "S1", "a1", "u1.asi", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), UploadStatus::success, std::nullopt};
    services.store().saveUpload(upload);
    writeFile(services.files().appDocumentsFile(upload.asiFileName), "recorded bytes");
    UploadsCubit cubit(uploadsServices(*services.registry));
    runTask(cubit.shareAsiFileRequested(cubit.state().allUploads().at(0)));
}

// Writes a log file at the name LogService uses in the app support folder, so the send has a file
// to copy.
void downloadLogs(ScreenServices& services)
{
    writeFile(services.files().appSupportFile(LogService::logFileName), "log lines");
    DevCubit cubit(devServices(*services.registry));
    runTask(cubit.sendLogsRequested());
}

// The user picks a place that cannot be written: the generic message with the error under
// DETAILS, and the screen carries on (nothing is thrown to the crash rules).
TEST(FailingSaves, ShowTheGenericMessageWithTheErrorAndWriteNothing)
{
    // Each case pairs a name shown by SCOPED_TRACE with the function that performs its save.
    const QList<std::pair<const char*, Save>> cases = {
        {"export assignments", exportAssignments},
        {"download .asi file", downloadRecording},
        {"download available logs", downloadLogs},
    };
    for (const auto& [name, save] : cases) {
        SCOPED_TRACE(name);
        // Fresh services for each case, so messages, dialogs and files of one case never reach the
        // next.
        ScreenServices services;
        // A file stands where the chosen folder should be.
        const QString chosenDir = services.home.filePath(QStringLiteral("chosen"));
        ASSERT_TRUE(QDir().mkpath(chosenDir));
        const QString blocker = chosenDir + QStringLiteral("/not-a-folder");
        writeFile(blocker, "file");
        // The dialog answers with a path inside blocker, and blocker is a file, so blocker/copy
        // cannot be created.
        services.dialogs->saveAnswer = blocker + QStringLiteral("/copy");

        ASSERT_NO_THROW(save(services));

        // Exactly one message, the generic error text; the details must then contain the target
        // path that failed.
        ASSERT_EQ(services.messages(), QStringList{"error: Something unexpected happened. Please try again."});
        const std::optional<QString> details = services.messengerHost.requests[0].details;
        ASSERT_TRUE(details.has_value());
        EXPECT_TRUE(details->contains(blocker + QStringLiteral("/copy"))) << details->toStdString();
        // The blocking file keeps its contents, so the failed save did not replace or truncate it.
        EXPECT_EQ(readFile(blocker), QByteArray("file"));
        EXPECT_EQ(QDir(chosenDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"not-a-folder"})
            << "no temporary file is left beside the target";
    }
}

} // namespace

// A disk that takes the writes but cannot flush them (failing hardware): the edit is not done. The
// screen shows the generic message with the error under DETAILS, a choice it already showed goes
// back, and it carries on.
TEST(FailingSaves, AnEditThatCannotBeFlushedShowsTheGenericMessage)
{
    // Each edit reaches the store through a different screen; every case expects the same generic
    // message with the flush error in its details.
    const QList<std::pair<const char*, Save>> edits = {
        {"days to keep uploads",
         [](ScreenServices& services) {
             SettingsCubit cubit(settingsServices(*services.registry, [] {}));
             // The state must go back to 14, the value it held before this change, once 30 cannot
             // be flushed.
             cubit.numDaysChanged(30);
             EXPECT_EQ(cubit.state().numDaysKeepUploads, 14) << "the choice goes back";
         }},
        {"imported assignments",
         [](ScreenServices& services) {
             // The import is given a CSV with one row, S1 to a1, so it has an assignment to write.
             services.pickNext(services.writeOutside(QStringLiteral("in.csv"), "Sensor name,Athlete ID\nS1,a1\n"));
             SettingsCubit cubit(settingsServices(*services.registry, [] {}));
             runTask(cubit.importAssignmentsRequested());
             EXPECT_FALSE(cubit.state().isActionInProgress);
         }},
        {"a cancelled upload",
         [](ScreenServices& services) {
             // A stored upload in error state gives the cancel a record to change in the store.
             const Upload failed{
                 "u1",        "S1", "a1", "u1.asi", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), UploadStatus::error,
                 std::nullopt};
             services.store().saveUpload(failed);
             UploadsCubit cubit(uploadsServices(*services.registry));
             cubit.cancelUploadRequested(failed);
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        // The same RecordedBoxFiles is handed to the boxes through options and kept here, so flush
        // failures can be set after ScreenServices is built.
        const auto files = std::make_shared<RecordedBoxFiles>();
        BoxOptions options = flushingAtOnce();
        options.fileSystem = files;
        ScreenServices services(options);
        // Flushes fail for each of these four box files, whichever of them an edit writes to.
        files->failFlushesOf(QStringLiteral("other.box"));
        files->failFlushesOf(QStringLiteral("uploads.box"));
        files->failFlushesOf(QStringLiteral("assignments.box"));
        files->failFlushesOf(QStringLiteral("assignment_sync.box"));

        ASSERT_NO_THROW(edit(services));

        ASSERT_EQ(services.messages(), QStringList{"error: Something unexpected happened. Please try again."});
        // value_or turns missing details into a plain check failure rather than an access to an
        // empty optional.
        EXPECT_TRUE(services.messengerHost.requests[0].details.value_or(QString()).contains("Cannot flush"));
    }
}
