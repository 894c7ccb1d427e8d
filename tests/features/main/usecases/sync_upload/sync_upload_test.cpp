/*
 * Tests SyncUpload from end to end: a simulated sensor on the emulated USB bus of SimUsbFixture, a
 * ProtocolService over a real UsbService, a local store over box files, and the fake cloud.
 * restart builds UploadServices and SyncUpload anew and signs in. scanned runs a scan to find the
 * device, and sync drains the results the call yields into a list. Tests check those results, the
 * recordings in the documents directory, the upload records, the assignment's stamp, the erases
 * reaching the sensor, the cloud's requests and, through recording or power-cut file layers, the
 * order of writes, flushes and the erase.
 */
#include "features/main/usecases/sync_upload.h"

#include "features/main/data/local/local_store.h"
#include "services/custom/protocol_service.h"
#include "services/custom/usb_command_session.h"
#include "services/custom/usb_service.h"
#include "support/box_file_layers.h"
#include "support/file_contents.h"
#include "support/log_capture.h"
#include "support/record_printers.h"
#include "support/run_task.h"
#include "support/sensor_link_services.h"
#include "support/sim_usb_fixture.h"
#include "support/upload_services.h"
#include "support/wait_until.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Reply = FakeCloud::Reply;

namespace SyncUploadResultCase
{
// These printers sit in the result's own namespace, so GoogleTest prints mismatched results
// through their toString.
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

// The name given to the scanned Sensor; the assignments and uploads of the tests are keyed by it.
const QString sensorName = QStringLiteral("Tavrick_A1B2");
// A flush of a slow disk: far longer than an erase takes to reach the sensor once it is sent.
constexpr std::chrono::milliseconds slowFlush{300};
const Athlete athlete{
    QStringLiteral("ath-1"), QStringLiteral("ada@example.com"), QStringLiteral("Ada"), QStringLiteral("Lovelace"), {}};

QCoro::Task<QList<SyncUploadResult>> collect(QCoro::AsyncGenerator<SyncUploadResult> events)
{
    // QCORO_FOREACH awaits each value the generator yields until it ends, so the list holds every
    // progress event and the final outcome in order.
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
        // When the base setup skips the test, nothing else is built.
        SimUsbFixture::SetUp();
        if (IsSkipped())
            return;
        initServices();
        restart(flushingAtOnce());
    }

    // The app started anew, its store opened with `options` on `files` (by name; none: fresh
    // files), and the account signed in.
    void restart(BoxOptions options, const QMap<QString, QByteArray>& files = {})
    {
        // syncUpload is reset first because it is built from members of services. Both are then
        // rebuilt in that order.
        syncUpload.reset();
        services.reset();
        services.emplace(clock, std::move(options), files);
        services->signIn();
        syncUpload.emplace(protocol, services->local.files(), services->store, services->uploadFile,
                           services->remote.crash, clock);
    }

    // The sensor as the scan finds it, with `athleteOfSensor` assigned.
    Sensor scanned(std::optional<Athlete> athleteOfSensor = athlete)
    {
        // The connection fills `found` when the scan publishes its results. The wait uses
        // waitUntil's limit, and if nothing was found, value(0) gives a default ScanResult with no
        // device.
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
        // Only `.asi` files are counted, so other files in the directory do not affect the checks.
        return QDir(services->local.files().appDocumentsDir()).entryList({QStringLiteral("*.asi")}, QDir::Files);
    }

    LogCapture logs;
    std::optional<UploadServices> services;
    // Built once per test around appInfo and the registry of SensorLinkServices; restart does not
    // rebuild it.
    ProtocolService protocol{
        std::make_unique<UsbService>(appInfo, registry.get<FileStorageService>(), registry.clock())};
    std::optional<SyncUpload> syncUpload;
};

} // namespace

TEST_F(SyncUploadTest, SavesUploadsAndMarksTheRecordingWhileTheSyncHasAlreadyEnded)
{
    // The storage PUT is held, so the upload started by the sync waits and its in-progress record
    // can be seen. The results are one Progress{10, 100} and then Success{true}. The file holds
    // the generated bytes and the assignment is stamped with now.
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
    // The upload's id is the file name before its first dot.
    expected.id = fileName.section(QLatin1Char('.'), 0, 0);
    expected.sensorName = sensorName;
    expected.athleteId = athlete.id;
    expected.asiFileName = fileName;
    expected.uploadDateTime = clock.now();
    expected.status = UploadStatus::inProgress;
    EXPECT_EQ(services->store.getUploads(), QList<Upload>{expected});

    // Once released, the record turns to success, and exactly one PUT of that id sends a body
    // whose hash matches the generated recording.
    cloud().releaseAllHeld();
    ASSERT_TRUE(waitUntil([&] { return services->store.getUploads().value(0).status == UploadStatus::success; }));
    const auto puts = cloud().requests(FakeCloud::storagePrefix + expected.id);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].bodySha256, sha256Hex(SimSensor::generatedRecording(0, length)));
    EXPECT_TRUE(services->messages().empty());
}

TEST_F(SyncUploadTest, ASensorWithoutRecordingEndsWithoutDataAndUploadsNothing)
{
    // An empty recording yields Success{false}. No file is written, no record saved, no request
    // sent, nothing logged, and the assignment is not stamped.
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
    // The assignment is never saved, only carried by the Sensor. The upload still takes that
    // athlete and begins one upload for it, and no assignment is created in the store.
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
    // A sensor with no athlete yields a single Failure, and no command reaches the sensor.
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
    // Signed out before the sync, the sync fails with details naming no signed-in user. No erase
    // is sent, the recording stays on the sensor, and no file is left.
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

TEST_F(SyncUploadTest, TheUploadRecordIsOnDiskBeforeTheEraseReachesTheSensor)
{
    // RecordedBoxFiles logs every file operation and flushes slowly. The observer adds the erase
    // command to the same log, so the log shows its order against the disk writes.
    const auto files = std::make_shared<RecordedBoxFiles>(slowFlush);
    restart(onFiles(files)); // a first run: the boxes are made now
    SimSensor& simulated = addDevice();
    simulated.setGeneratedRecording(4096);
    simulated.setCommandObserver([files](quint8 command) {
        if (command == UsbCommandSession::eraseCmd)
            files->note(QStringLiteral("erase command"));
    });
    appInfo.saveEraseSensorData(true);

    EXPECT_EQ(sync(scanned()).last(), SyncUploadResult(SyncUploadResultCase::Success{true}));
    ASSERT_EQ(simulated.eraseCount(), 1);

    const QStringList log = files->log();
    SCOPED_TRACE(log.join(QLatin1Char('\n')).toStdString());
    const qsizetype erase = log.indexOf(QStringLiteral("erase command"));
    // Searching back from the erase finds the last write of uploads.box before it. A flush of that
    // box must follow the write and come before the erase.
    const qsizetype record = log.lastIndexOf(QStringLiteral("write uploads.box"), erase);
    ASSERT_GE(record, 0);
    const qsizetype flush = log.indexOf(QStringLiteral("flush uploads.box"), record);
    EXPECT_GT(flush, record);
    EXPECT_LT(flush, erase);
    // The box file is new: its name is on disk too, flushed once the file was made.
    const qsizetype created = log.indexOf(QStringLiteral("create uploads.box"));
    ASSERT_GE(created, 0);
    const qsizetype named = log.indexOf(QStringLiteral("flush directory"), created);
    EXPECT_GT(named, created);
    EXPECT_LT(named, erase);
}

TEST_F(SyncUploadTest, ARecordThatCannotBeFlushedKeepsTheRecordingOnTheSensor)
{
    // Every flush of uploads.box fails. The sync fails with "Cannot flush" in the details, nothing
    // is erased, and no file, record or begun upload is left.
    const auto files = std::make_shared<RecordedBoxFiles>();
    files->failFlushesOf(QStringLiteral("uploads.box"));
    restart(onFiles(files));
    SimSensor& simulated = addDevice();
    simulated.setGeneratedRecording(4096);
    appInfo.saveEraseSensorData(true);

    const QList<SyncUploadResult> results = sync(scanned());

    ASSERT_EQ(results.size(), 2);
    const auto* failure = std::get_if<SyncUploadResultCase::Failure>(&results[1]);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->errorMsg, "Sync failure");
    EXPECT_TRUE(failure->errorDetails.value_or("").contains("Cannot flush")) << failure->toString().toStdString();
    EXPECT_EQ(simulated.eraseCount(), 0);
    EXPECT_TRUE(simulated.hasRecording());
    EXPECT_TRUE(documents().isEmpty()) << documents().join(", ").toStdString();
    EXPECT_TRUE(services->store.getUploads().isEmpty());
    EXPECT_EQ(cloud().count(FakeCloud::beginUploadPrefix + athlete.id), 0);
}

TEST_F(SyncUploadTest, AfterAPowerCutRightAfterTheEraseTheRecordingIsListedAndSent)
{
    // PowerCutFiles can tell what the disk would hold if the power were cut now. The observer
    // takes that snapshot at the erase, under a mutex because it may run on another thread than
    // the test.
    const auto files = std::make_shared<PowerCutFiles>(slowFlush);
    restart(onFiles(files)); // a first run: the boxes are made now
    SimSensor& simulated = addDevice();
    constexpr qint64 length = 50000;
    simulated.setGeneratedRecording(length);
    appInfo.saveEraseSensorData(true);
    // The disk as the power cut leaves it, the moment the erase reaches the sensor.
    QMutex mutex;
    QMap<QString, QByteArray> left;
    simulated.setCommandObserver([&](quint8 command) {
        if (command == UsbCommandSession::eraseCmd) {
            const QMutexLocker lock(&mutex);
            left = files->leftAfterPowerCut();
        }
    });

    EXPECT_EQ(sync(scanned()).last(), SyncUploadResult(SyncUploadResultCase::Success{true}));
    ASSERT_EQ(simulated.eraseCount(), 1);
    ASSERT_EQ(documents().size(), 1);
    const QString recording = documents().first();
    // Settled before the restart: the upload started by the sync has ended.
    ASSERT_TRUE(waitUntil([&] { return services->store.getUploads().value(0).status == UploadStatus::success; }));

    QMap<QString, QByteArray> disk;
    {
        const QMutexLocker lock(&mutex);
        disk = left;
    }
    // The recording's writer flushed it and its directory before the record was made.
    disk.insert(recording, readFile(services->local.files().appDocumentsFile(recording)));
    // The snapshot, plus the recording file, is used as the files of a new start. The record is
    // found in progress, and uploading it sends exactly one PUT whose hash matches the recording
    // and then marks it success.
    restart(flushingAtOnce(), disk); // with a keychain of its own: the user signs in again

    const QList<Upload> uploads = services->store.getUploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].asiFileName, recording);
    EXPECT_EQ(uploads[0].sensorName, sensorName);
    EXPECT_EQ(uploads[0].status, UploadStatus::inProgress);
    runTask(services->uploadFile.call(uploads[0]));
    const auto puts = cloud().requests(FakeCloud::storagePrefix + uploads[0].id);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].bodySha256, sha256Hex(SimSensor::generatedRecording(0, length)));
    EXPECT_EQ(services->store.getUploads().value(0).status, UploadStatus::success);
}
