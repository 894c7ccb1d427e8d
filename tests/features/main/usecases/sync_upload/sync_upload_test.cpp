#include "features/main/usecases/sync_upload.h"

#include "features/main/data/local/local_store.h"
#include "services/custom/protocol_service.h"
#include "services/custom/usb_service.h"
#include "support/file_contents.h"
#include "support/log_capture.h"
#include "support/record_printers.h"
#include "support/sensor_link_services.h"
#include "support/sim_usb_fixture.h"
#include "support/upload_services.h"
#include "support/wait_until.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Reply = FakeCloud::Reply;

namespace SyncUploadResultCase
{
void PrintTo(const Success& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
void PrintTo(const Progress& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
void PrintTo(const Failure& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
} // namespace SyncUploadResultCase

namespace
{

const QString sensorName = QStringLiteral("Tavrick_A1B2");
const Athlete athlete{
    QStringLiteral("ath-1"), QStringLiteral("ada@example.com"), QStringLiteral("Ada"), QStringLiteral("Lovelace"), {}};

QCoro::Task<QList<SyncUploadResult>> collect(QCoro::AsyncGenerator<SyncUploadResult> events)
{
    QList<SyncUploadResult> results;
    QCORO_FOREACH(const SyncUploadResult& result, events)
    {
        results << result;
    }
    co_return results;
}

// A recording carried from a simulated sensor on the emulated USB bus, through the real sensor
// link, into the local store and the fake cloud's storage.
class SyncUploadTest : public SimUsbFixture, protected SensorLinkServices
{
protected:
    void SetUp() override
    {
        SimUsbFixture::SetUp();
        if (IsSkipped())
            return;
        initServices();
        services.emplace(clock);
        services->signIn();
        syncUpload.emplace(protocol, services->local.files(), services->store, services->uploadFile,
                           services->remote.crash, clock);
    }

    // The sensor as the scan finds it, with `athleteOfSensor` assigned.
    Sensor scanned(std::optional<Athlete> athleteOfSensor = athlete)
    {
        QList<ScanResult> found;
        QObject::connect(&protocol, &ProtocolService::scanResultsPublished, &protocol,
                         [&](const QList<ScanResult>& list) { found = list; });
        QCoro::waitFor(protocol.init());
        QCoro::waitFor(protocol.startScan());
        EXPECT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
        Sensor sensor;
        sensor.name = sensorName;
        sensor.device = found.value(0).device;
        sensor.athlete = athleteOfSensor;
        return sensor;
    }
    QList<SyncUploadResult> sync(const Sensor& sensor) { return QCoro::waitFor(collect(syncUpload->call(sensor))); }
    FakeCloud& cloud() { return services->remote.cloud; }
    // The recordings in the documents directory.
    QStringList documents()
    {
        return QDir(services->local.files().appDocumentsDir()).entryList({QStringLiteral("*.asi")}, QDir::Files);
    }

    LogCapture logs;
    std::optional<UploadServices> services;
    ProtocolService protocol{
        std::make_unique<UsbService>(appInfo, registry.get<FileStorageService>(), registry.clock())};
    std::optional<SyncUpload> syncUpload;
};

} // namespace

TEST_F(SyncUploadTest, SavesUploadsAndMarksTheRecordingWhileTheSyncHasAlreadyEnded)
{
    constexpr qint64 length = 300000;
    addDevice().setGeneratedRecording(length);
    const Assignment assignment{sensorName, athlete.id, std::nullopt};
    services->store.saveAssignment(assignment);
    cloud().script("PUT", FakeCloud::storagePrefix + QLatin1Char('*'), {Reply::empty(200).holdingUntil(1000)});
    const Sensor sensor = scanned();

    const QList<SyncUploadResult> results = sync(sensor);

    EXPECT_EQ(results,
              (QList<SyncUploadResult>{SyncUploadResultCase::Progress{10, 100}, SyncUploadResultCase::Success{true}}));
    ASSERT_EQ(documents().size(), 1);
    const QString fileName = documents().first();
    EXPECT_EQ(readFile(services->local.files().appDocumentsFile(fileName)), SimSensor::generatedRecording(0, length));
    EXPECT_EQ(services->store.getAssignment(sensorName), assignment.withLastSyncDateTime(clock.now()));
    EXPECT_TRUE(logs.lines("SyncUpload")
                    .contains("SyncUpload INFO Successfully synced file " + fileName + " for sensor " + sensorName));

    // The upload runs on after the sync's success: its record waits in progress for the storage.
    ASSERT_TRUE(waitUntil([&] { return cloud().heldCount() == 1; }));
    Upload expected;
    expected.id = fileName.section(QLatin1Char('.'), 0, 0);
    expected.sensorName = sensorName;
    expected.athleteId = athlete.id;
    expected.asiFileName = fileName;
    expected.uploadDateTime = clock.now();
    expected.status = UploadStatus::inProgress;
    EXPECT_EQ(services->store.getUploads(), QList<Upload>{expected});

    cloud().releaseAllHeld();
    ASSERT_TRUE(waitUntil([&] { return services->store.getUploads().value(0).status == UploadStatus::success; }));
    const auto puts = cloud().requests(FakeCloud::storagePrefix + expected.id);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].bodySha256, sha256Hex(SimSensor::generatedRecording(0, length)));
    EXPECT_TRUE(services->messages().empty());
}

TEST_F(SyncUploadTest, ASensorWithoutRecordingEndsWithoutDataAndUploadsNothing)
{
    addDevice().setRecording({});
    const Assignment assignment{sensorName, athlete.id, std::nullopt};
    services->store.saveAssignment(assignment);

    EXPECT_EQ(sync(scanned()),
              (QList<SyncUploadResult>{SyncUploadResultCase::Progress{10, 100}, SyncUploadResultCase::Success{false}}));

    EXPECT_TRUE(documents().isEmpty());
    EXPECT_TRUE(services->store.getUploads().isEmpty());
    EXPECT_EQ(services->store.getAssignment(sensorName), assignment);
    EXPECT_TRUE(logs.lines("SyncUpload").isEmpty());
    EXPECT_TRUE(cloud().requests().isEmpty());
}

TEST_F(SyncUploadTest, ARemovedAssignmentGetsNoStampButTheUploadKeepsTheAthleteOfTheSync)
{
    addDevice().setGeneratedRecording(4096);
    const Sensor sensor = scanned(); // assigned when the sync starts, no longer in the store

    EXPECT_EQ(sync(sensor).last(), SyncUploadResult(SyncUploadResultCase::Success{true}));

    ASSERT_TRUE(waitUntil([&] { return services->store.getUploads().value(0).status == UploadStatus::success; }));
    EXPECT_EQ(services->store.getUploads().value(0).athleteId, athlete.id);
    EXPECT_EQ(services->store.getAssignment(sensorName), std::nullopt);
    EXPECT_EQ(cloud().count(FakeCloud::beginUploadPrefix + athlete.id), 1);
}

TEST_F(SyncUploadTest, ASensorWithoutAthleteFailsWithoutTouchingTheSensor)
{
    SimSensor& simulated = addDevice();
    simulated.setGeneratedRecording(4096);
    const QList<SyncUploadResult> results = sync(scanned(std::nullopt));

    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(std::holds_alternative<SyncUploadResultCase::Failure>(results[0]));
    EXPECT_TRUE(simulated.commands().isEmpty());
    EXPECT_TRUE(documents().isEmpty());
    EXPECT_TRUE(services->store.getUploads().isEmpty());
}

TEST_F(SyncUploadTest, ASignOutDuringTheDownloadKeepsTheRecordingForTheUserWhoStartedIt)
{
    SimSensor& simulated = addDevice();
    simulated.setGeneratedRecording(4096);
    appInfo.saveEraseSensorData(true);
    const Sensor sensor = scanned();

    // The download runs on its worker; the sign-out comes before its result.
    QCoro::Task<QList<SyncUploadResult>> syncing = collect(syncUpload->call(sensor));
    services->store.signedOut();
    const QList<SyncUploadResult> results = QCoro::waitFor(std::move(syncing));

    EXPECT_EQ(results.last(), SyncUploadResult(SyncUploadResultCase::Success{true}));
    ASSERT_EQ(documents().size(), 1);
    EXPECT_EQ(simulated.eraseCount(), 1); // only once the record was saved
    EXPECT_EQ(cloud().count(FakeCloud::beginUploadPrefix + athlete.id), 0);
    // Back again, the user finds the recording waiting to be sent again.
    services->signIn();
    const QList<Upload> uploads = services->store.getUploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].asiFileName, documents().first());
    EXPECT_EQ(uploads[0].status, UploadStatus::error);
}

TEST_F(SyncUploadTest, ARecordingThatCannotBeRecordedStaysOnTheSensorAndLeavesNoFile)
{
    SimSensor& simulated = addDevice();
    simulated.setGeneratedRecording(4096);
    appInfo.saveEraseSensorData(true);
    const Sensor sensor = scanned();
    services->store.signedOut(); // nobody to record it for

    const QList<SyncUploadResult> results = sync(sensor);

    ASSERT_EQ(results.size(), 2);
    const auto* failure = std::get_if<SyncUploadResultCase::Failure>(&results[1]);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->errorMsg, "Sync failure");
    EXPECT_TRUE(failure->errorDetails.value_or("").contains("No signed-in user")) << failure->toString().toStdString();
    EXPECT_EQ(simulated.eraseCount(), 0);
    EXPECT_TRUE(simulated.hasRecording());
    EXPECT_TRUE(documents().isEmpty()) << documents().join(", ").toStdString();
}
