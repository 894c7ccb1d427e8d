/*
 * Tests DeleteOldUploads against a real local store opened by the harness, a fake clock and empty
 * recording files in the app documents directory. Each test saves uploads of a chosen status and
 * age through addUpload, runs call() to its end with runTask, then reads the remaining records
 * through storedIds and the remaining files through fileExists. The cases cover the age cut-off, a
 * kept-days setting of zero with and without the forced flag, a record whose file is already gone,
 * a stored name that leads out of the directory, and a file that cannot be removed.
 */
#include "features/main/usecases/delete_old_uploads.h"

#include "features/main/data/local/local_store.h"
#include "support/fake_clock.h"
#include "support/local_store_harness.h"
#include "support/log_capture.h"
#include "support/record_printers.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace
{

class DeleteOldUploadsTest : public ::testing::Test
{
protected:
    // The members are built in declaration order: clock_ and harness_ exist before store_ is
    // opened and before the use case takes the store, the files and the clock. The test user is
    // signed in before any upload is saved.
    DeleteOldUploadsTest() : store_(harness_.open()), deleteOldUploads_(store_, harness_.files(), clock_)
    {
        harness_.signInTestUser();
    }

    // An upload whose file exists, `age` old.
    Upload addUpload(const QString& id, UploadStatus status, std::chrono::seconds age)
    {
        // The upload date is the clock's now minus `age`. With the default kept days, 14 days and
        // one second is deleted while 13 days and 23 hours is kept, as the first test checks.
        Upload upload;
        upload.id = id;
        upload.sensorName = "Tavrick_0001";
        upload.athleteId = "a1";
        upload.asiFileName = id + ".asi";
        upload.uploadDateTime = clock_.now().addSecs(-age.count());
        upload.status = status;
        store_.saveUpload(upload);
        // Opening the file for writing creates it empty, so whether the run removed it can be seen
        // afterwards.
        QFile file(harness_.files().appDocumentsFile(upload.asiFileName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return upload;
    }
    bool fileExists(const QString& id) { return QFile::exists(harness_.files().appDocumentsFile(id + ".asi")); }
    QStringList storedIds()
    {
        // Sorted, so the checks do not depend on the order in which getUploads returns the
        // records.
        QStringList ids;
        for (const Upload& upload : store_.getUploads())
            ids << upload.id;
        ids.sort();
        return ids;
    }

    FakeClock clock_;
    LocalStoreHarness harness_;
    LocalStore& store_;
    DeleteOldUploads deleteOldUploads_;
};

// One day in seconds; upload ages are written as multiples of it.
constexpr std::chrono::seconds day{24 * 3600};

} // namespace

TEST_F(DeleteOldUploadsTest, DeletesOnlySuccessfulUploadsOlderThanTheKeptDays)
{
    // Only `success` uploads past the kept days go. The error and cancelled ones stay, and keep
    // their files, even at 100 days.
    addUpload("old", UploadStatus::success, 14 * day + std::chrono::seconds(1));
    addUpload("recent", UploadStatus::success, 13 * day + std::chrono::hours(23));
    addUpload("failed", UploadStatus::error, 100 * day);
    addUpload("cancelled", UploadStatus::cancelled, 100 * day);

    runTask(deleteOldUploads_.call());

    EXPECT_EQ(storedIds(), (QStringList{"cancelled", "failed", "recent"}));
    EXPECT_FALSE(fileExists("old"));
    EXPECT_TRUE(fileExists("recent"));
    EXPECT_TRUE(fileExists("failed"));
}

TEST_F(DeleteOldUploadsTest, ZeroDaysDoesNothingUnlessForced)
{
    // With zero kept days a plain call deletes nothing and logs nothing. call(true) then deletes
    // every successful upload whatever its age, even one a second old, while the error upload
    // stays.
    store_.saveNumDaysKeepUploads(0);
    addUpload("old", UploadStatus::success, 400 * day);
    addUpload("new", UploadStatus::success, std::chrono::seconds(1));
    addUpload("failed", UploadStatus::error, 400 * day);
    {
        LogCapture logs;
        runTask(deleteOldUploads_.call());
        EXPECT_EQ(logs.lines("DeleteOldUploads"), QStringList{});
        EXPECT_EQ(storedIds(), (QStringList{"failed", "new", "old"}));
    }
    runTask(deleteOldUploads_.call(true));
    EXPECT_EQ(storedIds(), QStringList{"failed"});
    EXPECT_FALSE(fileExists("old"));
    EXPECT_FALSE(fileExists("new"));
}

TEST_F(DeleteOldUploadsTest, ARecordWhoseFileIsGoneIsStillDeletedAndAnEmptyRunIsLogged)
{
    addUpload("gone", UploadStatus::success, 20 * day);
    // The file is removed before the run, but the record is still deleted.
    QFile::remove(harness_.files().appDocumentsFile("gone.asi"));
    runTask(deleteOldUploads_.call());
    EXPECT_EQ(storedIds(), QStringList{});

    // A forced run with no uploads left still logs one line, with a count of 0 and an empty list.
    LogCapture logs;
    runTask(deleteOldUploads_.call(true));
    EXPECT_EQ(logs.lines("DeleteOldUploads"), QStringList{"DeleteOldUploads FINE Delete 0 uploads: []"});
}

TEST_F(DeleteOldUploadsTest, AStoredNameThatLeavesTheDirectoryDeletesNoFile)
{
    Upload upload = addUpload("x", UploadStatus::success, 20 * day);
    const QString outside = harness_.files().appSupportDir() + "/../outside.asi";
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The record is saved again with a name that climbs out of the documents directory. The run
    // drops the record but leaves the file outside in place.
    store_.saveUpload(upload.withAsiFileName("../outside.asi"));

    runTask(deleteOldUploads_.call());

    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(storedIds(), QStringList{});
    // The file was made outside the harness's directory, so the test removes it itself.
    QFile::remove(outside);
}

TEST_F(DeleteOldUploadsTest, AFileThatCannotBeDeletedKeepsItsRecordAndTheOthersGoAllTheSame)
{
    addUpload("a", UploadStatus::success, 20 * day);
    addUpload("stuck", UploadStatus::success, 20 * day);
    addUpload("z", UploadStatus::success, 20 * day);
    // A non-empty directory under the recording's name: it cannot be removed like a file.
    const QString stuck = harness_.files().appDocumentsFile("stuck.asi");
    // The empty file is replaced by a directory with a subdirectory, so removing it as a file
    // fails.
    ASSERT_TRUE(QFile::remove(stuck));
    ASSERT_TRUE(QDir().mkpath(stuck + "/inside"));
    LogCapture logs;

    // call() returns one message per file it could not delete. Here there is exactly one, naming
    // the path. Only that record stays, the other two records and files go, and a single warning
    // is logged.
    const QStringList failures = runTask(deleteOldUploads_.call());

    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(stuck)) << failures[0].toStdString();

    EXPECT_EQ(storedIds(), QStringList{"stuck"});
    EXPECT_FALSE(fileExists("a"));
    EXPECT_FALSE(fileExists("z"));
    EXPECT_EQ(logs.lines("DeleteOldUploads").filter("WARNING Cannot delete").size(), 1);
}
