/*
 * Runs the upload use case (`services.uploadFile.call`) against the fake cloud, fake clock, local
 * store and captured log, then checks the stored upload, the requests the cloud recorded, the log
 * lines and the snack bar messages. Each test signs in, writes the recording into the documents
 * directory, and drives the task to its end with `runTask`. Every fixture builds fresh
 * `UploadServices` around its own `FakeClock`, so `clock.now()` is the time the use case stamps.
 * Failures before or during the exchange are checked from one table through `UploadFileFailure`.
 */
#include "features/main/usecases/upload_file.h"

#include "app/app_texts.h"
#include "features/main/data/local/local_store.h"
#include "support/fake_clock.h"
#include "support/full_disk.h"
#include "support/log_capture.h"
#include "support/record_printers.h"
#include "support/run_task.h"
#include "support/upload_services.h"
#include "support/wait_until.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using Reply = FakeCloud::Reply;

namespace
{

// 15 bytes repeated 1000 times, 15000 bytes; the storage PUT's body is checked against its
// SHA-256.
const QByteArray recording = QByteArray("recorded bytes ").repeated(1000);

class UploadFileTest : public testing::Test
{
protected:
    // The id is the file name up to its first dot, "0b7c…0002.asi" giving "0b7c…0002"; the status
    // starts as `error`, so a stored `success` can only come from the use case.
    Upload upload(const QString& fileName = QStringLiteral("0b7c2e4a-1d2f-11ef-9c3a-0242ac120002.asi"))
    {
        Upload upload;
        upload.id = fileName.section(QLatin1Char('.'), 0, 0);
        upload.sensorName = QStringLiteral("Tavrick_A1B2");
        upload.athleteId = QStringLiteral("ath-1");
        upload.asiFileName = fileName;
        // 1700000000 differs from the clock's 1709647620, so a stored time equal to `clock.now()`
        // shows the use case stamped it.
        upload.uploadDateTime = QDateTime::fromSecsSinceEpoch(1700000000);
        upload.status = UploadStatus::error;
        return upload;
    }
    // An id missing from the store records a non-fatal failure and gives a default `Upload`, so
    // the comparison after it fails instead of the test stopping.
    Upload stored(const QString& id)
    {
        for (const Upload& upload : services.store.getUploads())
            if (upload.id == id)
                return upload;
        ADD_FAILURE() << "no stored upload " << id.toStdString();
        return {};
    }
    FakeCloud& cloud() { return services.remote.cloud; }
    // Counts requests to the begin-upload endpoint for "ath-1": one per run that reached the
    // cloud.
    int beginRequests() { return cloud().count(FakeCloud::beginUploadPrefix + QStringLiteral("ath-1")); }

    FakeClock clock{QDateTime::fromSecsSinceEpoch(1709647620)};
    UploadServices services{clock};
    LogCapture logs;
};

} // namespace

TEST_F(UploadFileTest, SendsTheFileForTheAthleteAndStoresSuccess)
{
    services.signIn();
    const Upload u = upload();
    services.writeRecording(u.asiFileName, recording);

    runTask(services.uploadFile.call(u));

    // The whole stored record must equal the input with only status and time changed.
    EXPECT_EQ(stored(u.id), u.withStatus(UploadStatus::success).withUploadDateTime(clock.now()));
    const auto puts = cloud().requests(FakeCloud::storagePrefix + u.id);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].bodySha256, sha256Hex(recording));
    const auto begin = cloud().requests(FakeCloud::beginUploadPrefix + QStringLiteral("ath-1"));
    ASSERT_EQ(begin.size(), 1);
    // "Running" is the same text the failure table passes to `signIn` as the current activity.
    EXPECT_EQ(begin[0].json().value("activityType", ""), "Running");
    EXPECT_EQ(begin[0].json().value("asiSensorId", ""), "Tavrick_A1B2");
    EXPECT_TRUE(logs.lines("UploadFile").contains("UploadFile FINE Successfully uploaded file: " + u.asiFileName));
    EXPECT_TRUE(services.messages().empty());
}

TEST_F(UploadFileTest, AnUploadThatFailedOfflineSucceedsWhenRunAgainOnline)
{
    services.signIn();
    const Upload u = upload();
    services.writeRecording(u.asiFileName, recording);
    services.remote.online = false;
    // Offline and with a 503 for any begin-upload request, the first run cannot reach storage.
    cloud().script("POST", FakeCloud::beginUploadPrefix + QLatin1Char('*'), {Reply::json(503, {})});

    runTask(services.uploadFile.call(u));

    EXPECT_EQ(stored(u.id).status, UploadStatus::error);
    ASSERT_EQ(services.messages().size(), 1u);
    EXPECT_EQ(services.messages()[0].message, AppTexts::noInternetMsg());
    EXPECT_EQ(services.messages()[0].details, AppTexts::limitedFunctionalityDesktop());

    services.remote.online = true;
    // Without the script the begin request is answered normally again.
    cloud().clearScript("POST", FakeCloud::beginUploadPrefix + QLatin1Char('*'));
    // A minute later, so the second stored time differs from the first run's and proves it was
    // stamped again.
    clock.advance(std::chrono::minutes(1));
    runTask(services.uploadFile.call(stored(u.id)));

    EXPECT_EQ(stored(u.id), u.withStatus(UploadStatus::success).withUploadDateTime(clock.now()));
    // Still one message: the run that succeeds adds none.
    EXPECT_EQ(services.messages().size(), 1u);
}

// Failures before or during the exchange: the upload ends as `error` with a message.
struct FailureCase {
    const char* name;
    bool withCurrentActivity;
    bool fileExists;
    // When set, the one scripted answer to the storage PUT; otherwise the fake cloud answers
    // normally.
    std::optional<Reply> storageReply;
    // Whether any cloud request at all is expected before the failure.
    bool requestsMade;
    bool withDetails;
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class UploadFileFailure : public UploadFileTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(UploadFileFailure, StoresErrorAndShowsTheGenericMessage)
{
    const FailureCase& c = GetParam();
    const Upload u = upload();
    if (c.fileExists)
        services.writeRecording(u.asiFileName, recording);
    services.signIn(c.withCurrentActivity ? std::optional<QString>("Running") : std::nullopt);
    if (c.storageReply)
        cloud().script("PUT", FakeCloud::storagePrefix + QLatin1Char('*'), {*c.storageReply});

    runTask(services.uploadFile.call(u));

    // The time is stamped on a failed run as well.
    EXPECT_EQ(stored(u.id), u.withStatus(UploadStatus::error).withUploadDateTime(clock.now()));
    EXPECT_EQ(!cloud().requests().isEmpty(), c.requestsMade);
    ASSERT_EQ(services.messages().size(), 1u);
    EXPECT_EQ(services.messages()[0].kind, SnackBarRequest::Kind::error);
    EXPECT_EQ(services.messages()[0].message, AppTexts::genericErrorMsg());
    EXPECT_EQ(services.messages()[0].details.has_value(), c.withDetails);
}

// "NoCurrentActivity" fails before any request, without details; "MissingFile" fails before any
// request, with details; "StorageRefuses" gets a 403 on the PUT after the begin request. Each
// case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Table, UploadFileFailure,
                         testing::Values(FailureCase{"NoCurrentActivity", false, true, {}, false, false},
                                         FailureCase{"MissingFile", true, false, {}, false, true},
                                         FailureCase{"StorageRefuses", true, true, Reply::json(403, {}), true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadFileTest, AStoredFileNameOutsideTheDocumentsDirectoryIsNeverSent)
{
    services.signIn();
    Upload u = upload();
    // A relative path leading out of the documents directory; no such recording is written.
    u.asiFileName = QStringLiteral("../preferences.ini");

    runTask(services.uploadFile.call(u));

    EXPECT_EQ(stored(u.id).status, UploadStatus::error);
    EXPECT_TRUE(cloud().requests().isEmpty());
}

TEST_F(UploadFileTest, AStoreThatCannotKeepTheStatusShowsTheGenericMessageAndSendsNothing)
{
    services.signIn();
    const Upload u = upload();
    services.writeRecording(u.asiFileName, recording);
    // The record is stored first, so the full disk can only leave it as it was.
    services.store.saveUpload(u);
    {
        FullDisk full;
        runTask(services.uploadFile.call(u));
    }
    // The record is unchanged, status `error` and original time included, and nothing was sent.
    EXPECT_EQ(stored(u.id), u);
    EXPECT_TRUE(cloud().requests().isEmpty());
    ASSERT_EQ(services.messages().size(), 1u);
    EXPECT_EQ(services.messages()[0].message, AppTexts::genericErrorMsg());
    EXPECT_TRUE(services.messages()[0].details.has_value());

    // `full` is gone here, so the store can write again.
    runTask(services.uploadFile.call(u)); // and it can be tried again
    EXPECT_EQ(stored(u.id).status, UploadStatus::success);
}

TEST_F(UploadFileTest, ASecondCallWhileTheUploadRunsSendsNothingMore)
{
    services.signIn();
    const Upload u = upload();
    services.writeRecording(u.asiFileName, recording);
    // The PUT reply is held, which keeps the first run in the middle of its exchange until
    // released.
    cloud().script("PUT", FakeCloud::storagePrefix + QLatin1Char('*'), {Reply::empty(200).holdingUntil(1000)});

    QCoro::Task<> first = services.uploadFile.call(u);
    // Once the PUT is held, the first run is between its begin request and its answer.
    ASSERT_TRUE(waitUntil([&] { return cloud().heldCount() == 1; }));
    // While the first run holds the upload as `inProgress`, a second call for it ends without
    // sending anything.
    runTask(services.uploadFile.call(u)); // returns at once
    EXPECT_EQ(stored(u.id).status, UploadStatus::inProgress);
    cloud().releaseAllHeld();
    runTask(std::move(first));

    // The second call added no begin request.
    EXPECT_EQ(beginRequests(), 1);
    EXPECT_EQ(stored(u.id).status, UploadStatus::success);

    cloud().clearScript("PUT", FakeCloud::storagePrefix + QLatin1Char('*'));
    // Once one run has finished, a further call runs in full and sends a second begin request.
    runTask(services.uploadFile.call(u)); // a finished upload may run again
    EXPECT_EQ(beginRequests(), 2);
}
