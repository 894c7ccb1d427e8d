/*
 * Exercises the remote store's recording upload against a fake cloud. A begin request posts the
 * recording's keys with the user's bearer token, and the storage address it names then receives
 * the file as a PUT that carries no token. The fixture signs in, builds a 200000-byte patterned
 * recording and blocks on each upload until it finishes. The cases cover the exact request shapes
 * and failures of either step, which are never retried and never trigger reauthentication. They
 * also cover masking of the storage signature, offline and missing-file outcomes, and a storage
 * host whose answer never ends.
 */
#include "features/main/data/remote/remote_data_store.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/remote_data_store_harness.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

using nlohmann::ordered_json;
using namespace RemoteResultCase;
using namespace std::chrono_literals;

namespace
{

class RemoteUpload : public testing::Test
{
protected:
    void SetUp() override
    {
        h.signedIn();
        // Byte i is (i * 7 + 3) mod 256. Since 7 and 256 share no factor, each run of 256 bytes
        // holds every byte value, so a dropped or shifted chunk changes the SHA-256 that the
        // storage PUT is checked against.
        for (int i = 0; i < 200000; ++i)
            content.append(char((i * 7 + 3) % 256));
    }

    QString writeRecording(const QString& name)
    {
        const QString path = h.dir.filePath(name);
        QFile file(path);
        // A short write throws instead of asserting, because this helper returns a value and
        // gtest's ASSERT macros only work in functions that return void.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            throw std::runtime_error("cannot write the recording");
        return path;
    }

    Rest::StoreResult upload(const QString& path)
    {
        // Blocks on the upload's coroutine. The athlete id and sensor name given here are what the
        // tests look for: the begin route ends in ath-7 and asiSensorId is KX-0042.
        return QCoro::waitFor(
            h.build().upload(QStringLiteral("Running"), path, QStringLiteral("ath-7"), QStringLiteral("KX-0042")));
    }

    // Declared before h because h is built from it, and members are initialized in declaration
    // order.
    SystemClock clock;
    RemoteDataStoreHarness h{clock};
    QByteArray content;
};

TEST_F(RemoteUpload, BeginsWithItsKeysInOrderThenStreamsTheFileToStorageWithoutToken)
{
    // The file id in the begin body and in the storage route comes from this name:
    // 3f2a-11ee.part.asi yields 3f2a-11ee.
    const auto result = upload(writeRecording(QStringLiteral("3f2a-11ee.part.asi")));
    ASSERT_EQ(result, Rest::StoreResult(Stored{})) << toString(result).toStdString();

    const auto begins = h.cloud.requests(FakeCloud::beginUploadPrefix + QStringLiteral("ath-7"));
    ASSERT_EQ(begins.size(), 1);
    // sourceMetadata is itself JSON carried as a string, so its quotes appear escaped inside the
    // body; the raw literal keeps those backslashes.
    const QByteArray metadata =
        R"({\"appVersion\":\")" + h.appInfo.currentVersionFull().toUtf8() +
        R"(\",\"phoneManufacturer\":\"Apple\",\"phoneModel\":\"Model X1\",\"macOsVersion\":\"Debian 12\"})";
    // The body is compared byte for byte, so the key order fileId, activityType, doneRecording,
    // asiSensorId, sourceMetadata is part of what must hold.
    EXPECT_EQ(begins[0].body, R"({"fileId":"3f2a-11ee","activityType":"Running","doneRecording":true,)"
                              R"("asiSensorId":"KX-0042","sourceMetadata":")" +
                                  metadata + "\"}");
    EXPECT_EQ(begins[0].header("authorization"), "Bearer " + h.credentials.value->accessToken.toUtf8());

    // The storage request is looked up under the same file id that the begin body carried.
    const auto puts = h.cloud.requests(FakeCloud::storagePrefix + QStringLiteral("3f2a-11ee"));
    ASSERT_EQ(puts.size(), 1);
    const FakeCloud::Request& put = puts[0];
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.host(), FakeCloud::storageHost());
    EXPECT_EQ(put.header("content-type"), "application/octet-stream");
    EXPECT_EQ(put.header("content-length"), QByteArray::number(content.size()));
    // The bearer token goes only to the begin request; the storage PUT must not carry it.
    EXPECT_FALSE(put.hasHeader("authorization"));
    // The body is compared by its SHA-256 hex, which must match the fixture content for all 200000
    // bytes.
    EXPECT_EQ(put.bodySha256, QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

TEST_F(RemoteUpload, FailuresOfEitherStepEndTheUpload)
{
    // Wildcard routes match the begin and storage requests whatever id they carry, so one script
    // serves each case.
    const QString begin = FakeCloud::beginUploadPrefix + QLatin1Char('*');
    const QString storage = FakeCloud::storagePrefix + QLatin1Char('*');
    const struct {
        const char* name;
        QByteArray method;
        QString route;
        FakeCloud::Reply reply;
        bool reported; // unexpected error: reported, details are the general ones
        // Storage PUTs expected: 0 when the begin step fails, 1 when the PUT itself fails. The
        // total request count must then be 1 + puts.
        int puts;
    } cases[] = {
        {"begin answered 500", "POST", begin, FakeCloud::Reply::json(500, {{"userMessage", "no"}}), false, 0},
        {"begin answer without url", "POST", begin, FakeCloud::Reply::json(200, {{"link", "x"}}), true, 0},
        {"storage answered 403", "PUT", storage, FakeCloud::Reply::json(403, {{"m", "denied"}}), false, 1},
        {"storage answered 500", "PUT", storage, FakeCloud::Reply::text(500, "down"), false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness per case keeps request counts, crash reports and scripts from carrying
        // over between cases.
        RemoteDataStoreHarness harness(clock);
        harness.signedIn();
        harness.cloud.script(c.method, c.route, {c.reply});
        const QString path = harness.dir.filePath(QStringLiteral("rec.asi"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        const auto result = QCoro::waitFor(
            harness.build().upload(QStringLiteral("Running"), path, QStringLiteral("ath-7"), QStringLiteral("KX")));
        const auto* failure = std::get_if<Failure<StoreRemote>>(&result);
        ASSERT_TRUE(failure) << toString(result).toStdString();
        // No case yields a user message, not even the 500 whose body carries userMessage.
        EXPECT_EQ(failure->errorMsg, std::nullopt);
        EXPECT_EQ(harness.crashReports().size(), c.reported ? 1 : 0);
        if (!c.reported) {
            // Expected failures carry details that start with the HTTP method and a space, e.g.
            // POST or PUT. The answer without url is instead reported as unexpected, so it is not
            // checked here.
            EXPECT_TRUE(failure->errorDetails.startsWith(QString::fromLatin1(c.method) + QLatin1Char(' ')));
        }
        EXPECT_EQ(harness.cloud.requests().size(), 1 + c.puts) << "nothing is retried";
        // A 403 from storage neither triggers reauthentication nor signs the user out.
        EXPECT_EQ(harness.cloud.count(FakeCloud::reauthenticatePath), 0);
        EXPECT_EQ(harness.signOut.calls, 0);
    }
}

TEST_F(RemoteUpload, TheSignatureOfTheStorageAddressIsNeitherLoggedNorInTheDetails)
{
    // Routes match the path without its query. The PUT is therefore scripted and counted under
    // this path, while its recorded path still holds the query.
    const QString signedPath = FakeCloud::storagePrefix + QStringLiteral("rec");
    // The sig and X-Amz-Signature values are unique canaries to search for; %2B is an encoded
    // plus.
    const QString query = QStringLiteral("?sv=2024-05&sig=sig-canary%2B1&se=2030&X-Amz-Signature=amz-canary");
    h.cloud.script("POST", FakeCloud::beginUploadPrefix + QLatin1Char('*'),
                   {FakeCloud::Reply::json(200, {{"url", h.cloud.storageUrl(signedPath + query).toStdString()}})});
    h.cloud.script("PUT", signedPath, {FakeCloud::Reply::json(403, {{"m", "denied"}})});
    LogCapture logs;

    const auto result = upload(writeRecording(QStringLiteral("rec.asi")));

    const auto* failure = std::get_if<Failure<StoreRemote>>(&result);
    ASSERT_TRUE(failure) << toString(result).toStdString();
    ASSERT_EQ(h.cloud.count(signedPath), 1);
    EXPECT_TRUE(h.cloud.requests(signedPath)[0].path.contains("sig-canary")) << "the storage got its signature";
    // The details and every captured log line are joined, so one search per canary covers both.
    const QString shown = failure->errorDetails + QLatin1Char('\n') + logs.lines().join(QLatin1Char('\n'));
    // Only the sig value is masked with *****; the neighbouring parameters stay readable.
    EXPECT_TRUE(failure->errorDetails.contains("sv=2024-05&sig=*****&se=2030")) << failure->errorDetails.toStdString();
    for (const char* secret : {"sig-canary", "amz-canary"})
        EXPECT_FALSE(shown.contains(QLatin1String(secret))) << secret << "\n" << shown.toStdString();
}

TEST_F(RemoteUpload, UploadWhileOfflineIsNoInternet)
{
    // With the harness offline the result is NoInternet, not Failure, even though a 502 is
    // scripted for any begin request that goes out.
    h.online = false;
    h.cloud.script("POST", FakeCloud::beginUploadPrefix + QLatin1Char('*'), {FakeCloud::Reply::empty(502)});
    const auto result = upload(writeRecording(QStringLiteral("rec.asi")));
    EXPECT_EQ(result, Rest::StoreResult(NoInternet<StoreRemote>{}));
}

TEST_F(RemoteUpload, MissingFileFailsBeforeAnyRequest)
{
    // The file is never written, so the upload fails before contacting the cloud. It counts as
    // unexpected, with one crash report.
    const auto result = upload(h.dir.filePath(QStringLiteral("gone.asi")));
    const auto* failure = std::get_if<Failure<StoreRemote>>(&result);
    ASSERT_TRUE(failure) << toString(result).toStdString();
    EXPECT_TRUE(h.cloud.requests().isEmpty());
    EXPECT_EQ(h.crashReports().size(), 1);
}

// The storage host's answer to the file never ends: the upload fails as a failed PUT does, at the
// answer's 64 KiB cap before any time passed or, trickled, 5 min after the file's last byte. Its
// connection is closed and the next upload goes through.
TEST(RemoteUploadAnswers, AStorageAnswerThatNeverEndsFailsTheUploadAndTheNextGoesThrough)
{
    for (const auto& c : LoopbackHttpServer::endlessCases) {
        SCOPED_TRACE(c.name);
        // keepAnswering gets this clock, so the deadline is measured on it rather than in real
        // time.
        FakeClock clock;
        RemoteDataStoreHarness h{clock};
        LoopbackHttpServer storage(LoopbackHttpServer::endless(c.framing));
        ASSERT_TRUE(storage.start());
        const QString storageUrl =
            QStringLiteral("http://%1:%2/storage/rec").arg(FakeCloud::storageHost()).arg(storage.port());
        h.cloud.script("POST", FakeCloud::beginUploadPrefix + QLatin1Char('*'),
                       {FakeCloud::Reply::json(200, {{"url", storageUrl.toStdString()}})});
        h.signedIn();
        const QString path = h.dir.filePath(QStringLiteral("rec.asi"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(200000, 'r')), 200000);
        file.close();
        RemoteDataStore& store = h.build();
        const auto upload = [&] {
            return store.upload(QStringLiteral("Running"), path, QStringLiteral("ath-7"), QStringLiteral("KX"));
        };

        std::optional<Rest::StoreResult> result;
        // startTask runs the upload without blocking and fills result when done, so the server
        // loop below can keep answering until then.
        auto running = startTask(upload(), result);
        // Returns the fake-clock time that passed before the predicate held.
        const auto took = storage.keepAnswering(clock, c, [&] { return result.has_value(); });

        ASSERT_TRUE(result.has_value());
        const auto* failure = std::get_if<Failure<StoreRemote>>(&*result);
        ASSERT_TRUE(failure) << toString(*result).toStdString();
        EXPECT_TRUE(failure->errorDetails.startsWith(QStringLiteral("PUT "))) << failure->errorDetails.toStdString();
        // value(0) yields an empty request when none arrived, so a missing PUT fails this check
        // instead of indexing out of range.
        EXPECT_EQ(storage.requests().value(0).body.size(), 200000) << "the file went out whole";
        EXPECT_EQ(took, c.trickled ? RemoteDataStore::storageAnswerDeadline : 0ms);
        // The store must close the connection itself; polling gives it time to do so.
        EXPECT_TRUE(waitUntil([&] { return storage.openConnectionCount() == 0; })) << "its connection stays open";
        // After the server switches to an empty 201, a second upload on the same store must
        // succeed, showing the stuck exchange left nothing behind.
        storage.setHandler(LoopbackHttpServer::always(201, {}));
        EXPECT_EQ(runTask(upload()), Rest::StoreResult(Stored{}));
    }
}

} // namespace
