/*
 * Runs the sensor link end to end, from ProtocolService down through real libusb to simulated
 * sensors. It covers downloads and the erase that may follow, firmware version reads, erase
 * acknowledgements, firmware updates through a fake tool, and quitting. fsync and fdatasync are
 * replaced in this process so every flush is recorded by path. This lets a test see which files
 * were on disk and already flushed when the erase command reached the sensor. Each test adds its
 * simulated devices, starts the link, then scans to get device descriptions; sync streams are
 * drained into lists of results.
 */
#include "services/custom/protocol_service.h"
#include "services/custom/usb_service.h"

#include "support/fake_firmware_tool.h"
#include "support/file_contents.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/sensor_link_services.h"
#include "support/sensor_result_printers.h"
#include "support/sim_usb_fixture.h"
#include "support/wait_until.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>

#include <dlfcn.h>

using namespace std::chrono_literals;

namespace
{

// Every file and directory flushed to the disk by this process, by path, in order.
struct Flushes {
    // One process-wide record, because the flush hooks are free functions that cannot carry state
    // of their own.
    static Flushes& instance()
    {
        static Flushes flushes;
        return flushes;
    }
    void record(int fd)
    {
        // /proc/self/fd/<fd> is a symbolic link to the open file, so its target gives the flushed
        // path; a directory descriptor yields the directory's own path. The lookup happens before
        // the lock is taken.
        const QString path = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
        // The mutex lets flushes recorded on any thread be read safely from the test thread.
        const QMutexLocker lock(&mutex);
        paths << path;
    }
    QStringList all()
    {
        const QMutexLocker lock(&mutex);
        return paths;
    }

    QMutex mutex;
    QStringList paths;
};

} // namespace

// Seen by the app library too: this program's definitions come first.
extern "C" int fsync(int fd)
{
    // Records the descriptor before the real call, so a flush is listed even when it fails.
    Flushes::instance().record(fd);
    // RTLD_NEXT finds the next definition in library search order, normally the C library's; it is
    // looked up once, on the first call.
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

extern "C" int fdatasync(int fd)
{
    // fdatasync is recorded the same way, so a flush through either call appears in the list.
    Flushes::instance().record(fd);
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return next(fd);
}

namespace
{

QCoro::Task<QList<SyncResult>> collect(QCoro::AsyncGenerator<SyncResult> events)
{
    QList<SyncResult> results;
    // Drains the stream to its end, so the list holds every event up to the final success or
    // failure.
    QCORO_FOREACH(const SyncResult& result, events)
    {
        results << result;
    }
    co_return results;
}

// The first event of a stream; the stream is dropped with the task.
QCoro::Task<SyncResult> firstOf(QCoro::AsyncGenerator<SyncResult> events)
{
    auto it = co_await events.begin();
    // Copied out before the task returns, since the iterator and its generator go away with the
    // coroutine.
    SyncResult first = *it;
    co_return first;
}

// What a download of a non-empty recording yields: progress 10 of 100, then success with data.
const QList<SyncResult> syncedWithData{SyncProgress{10, 100}, SyncSuccess{true}};

// The sensor link end to end: ProtocolService over UsbService over real libusb, talking to
// simulated sensors on an emulated USB bus.
class SensorLinkTest : public SimUsbFixture, protected SensorLinkServices
{
protected:
    void SetUp() override
    {
        SimUsbFixture::SetUp();
        // When the base set-up has skipped the test, the services are not started.
        if (IsSkipped())
            return;
        initServices();
    }
    void TearDown() override
    {
        // Only useFakeTool sets the variable, so it is removed only in that case.
        if (tool)
            qunsetenv("TAVRICK_EXTERNAL_ASSETS_DIR");
    }

    // The fake firmware tool as the external assets' tool, with a recording chmod.
    FakeFirmwareTool& useFakeTool()
    {
        tool.emplace();
        tool->installAsAsset("assets/executables/linux/nrfutil");
        // Tests call this before startLink, so the link finds the fake tool's directory as its
        // external assets.
        qputenv("TAVRICK_EXTERNAL_ASSETS_DIR", tool->assetsDir().toUtf8());
        tool->fakeChmod();
        return *tool;
    }

    // Starts the link once every simulated device is in place.
    void startLink()
    {
        // Built only here, after the devices are added; each published scan list is appended to
        // published.
        protocol = std::make_unique<ProtocolService>(
            std::make_unique<UsbService>(appInfo, registry.get<FileStorageService>(), registry.clock()));
        QCoro::waitFor(protocol->init());
        QObject::connect(protocol.get(), &ProtocolService::scanResultsPublished, protocol.get(),
                         [this](const QList<ScanResult>& list) { published << list; });
    }
    // The sensor as the scan sees it.
    // Runs one scan (the first, or the next tick) and waits for its list.
    void scan()
    {
        const qsizetype before = published.size();
        // The next tick is driven by moving the test clock 5 s forward, not by real time.
        if (!protocol->isScanning())
            QCoro::waitFor(protocol->startScan());
        else
            clock.advance(5s);
        ASSERT_TRUE(waitUntil([&] { return published.size() > before; }));
    }
    UsbDeviceDescription scanned(const SimSensor& sensor)
    {
        scan();
        // If no list was ever published, the failed wait has already been reported, so an empty
        // description is returned.
        if (published.isEmpty())
            return {};
        for (const ScanResult& result : published.last())
            if (result.name == sensor.setup().product)
                return result.device;
        ADD_FAILURE() << "not found by the scan: " << sensor.setup().product->toStdString();
        return {};
    }
    QList<SyncResult> sync(const UsbDeviceDescription& device, const QString& file)
    {
        return QCoro::waitFor(collect(protocol->sync(device, file)));
    }
    // Hidden files are listed too, so any leftover file beside the recording would be counted.
    QStringList documents() const { return QDir(files.appDocumentsDir()).entryList(QDir::Files | QDir::Hidden); }

    LogCapture logs;
    std::optional<FakeFirmwareTool> tool;
    std::unique_ptr<ProtocolService> protocol;
    QList<QList<ScanResult>> published;
};

struct DownloadCase {
    const char* name;
    qint64 length;
    bool eraseAfterSync;
    QList<quint8> commands; // as the sensor received them
};

void PrintTo(const DownloadCase& c, std::ostream* os)
{
    *os << c.name;
}

class SensorLinkDownload : public SensorLinkTest, public ::testing::WithParamInterface<DownloadCase>
{
};

// The target's directory as it was when the erase command reached the sensor.
struct DiskAtErase {
    // Watches the commands the sensor receives and, on 0x41, the erase, snapshots the target
    // directory's files, the file's content and the flush list at that moment; the mutex guards
    // the snapshot from the test reading it.
    void watch(SimSensor& sensor, const QString& file)
    {
        sensor.setCommandObserver([this, file](quint8 command) {
            if (command != 0x41)
                return;
            const QMutexLocker lock(&mutex);
            seen = true;
            entries = QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden);
            content = readFile(file);
            flushed = Flushes::instance().all();
        });
    }

    QMutex mutex;
    bool seen = false;
    QStringList entries;
    QByteArray content;
    QStringList flushed;
};

struct EraseFailureCase {
    const char* name;
    bool targetExists;
};

void PrintTo(const EraseFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class SensorLinkEraseFailure : public SensorLinkTest, public ::testing::WithParamInterface<EraseFailureCase>
{
};

} // namespace

TEST_P(SensorLinkDownload, WritesTheRecordingExactlyAndErasesAfterwardsWhenAsked)
{
    const DownloadCase& c = GetParam();
    SimSensor& sensor = addDevice();
    sensor.setGeneratedRecording(c.length);
    appInfo.saveEraseSensorData(c.eraseAfterSync);
    startLink();
    const QString file = files.randomAppDocumentsFile();
    DiskAtErase atErase;
    atErase.watch(sensor, file);

    // scanned runs a scan and finds this sensor's description, which sync then downloads into
    // file.
    EXPECT_EQ(sync(scanned(sensor), file), syncedWithData);

    const QByteArray recording = SimSensor::generatedRecording(0, c.length);
    EXPECT_TRUE(readFile(file) == recording) << "the file differs from the recording";
    // 0x41 follows 0x31 only in the cases with erasing switched on.
    EXPECT_EQ(sensor.commands(), c.commands);
    EXPECT_EQ(sensor.hasRecording(), !c.eraseAfterSync);
    EXPECT_EQ(documents(), QStringList{QFileInfo(file).fileName()});
    // The erase only reached the sensor once the whole recording was in place under its final
    // name, with no temporary file left beside it.
    const QMutexLocker lock(&atErase.mutex);
    EXPECT_EQ(atErase.seen, c.eraseAfterSync);
    if (atErase.seen) {
        EXPECT_EQ(atErase.entries, QStringList{QFileInfo(file).fileName()});
        EXPECT_EQ(atErase.content.size(), c.length);
        EXPECT_TRUE(atErase.content == recording) << "the file was incomplete when the erase arrived";
        // Its data and then its directory entry were flushed to the disk.
        const QString directory = QFileInfo(file).canonicalPath();
        // lastIndexOf finds the last flush of the directory itself, and some earlier flush must be
        // of a path inside it. The canonical path is used because /proc link targets are resolved
        // paths.
        const qsizetype directoryFlush = atErase.flushed.lastIndexOf(directory);
        ASSERT_GE(directoryFlush, 0) << atErase.flushed.join(", ").toStdString();
        EXPECT_TRUE(atErase.flushed.mid(0, directoryFlush).filter(directory + "/").size() > 0)
            << atErase.flushed.join(", ").toStdString();
    }
}

// Lengths of 1 byte, 1048600 bytes (which the case names as split over two reads) and 4096 bytes
// with erasing off, where only 0x31 is sent.
INSTANTIATE_TEST_SUITE_P(Lengths, SensorLinkDownload,
                         ::testing::Values(DownloadCase{"OneByte", 1, true, {0x31, 0x41}},
                                           DownloadCase{"SplitInTwoReads", 1048600, true, {0x31, 0x41}},
                                           DownloadCase{"EraseSwitchedOff", 4096, false, {0x31}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SensorLinkTest, AnEmptyRecordingSucceedsWithoutDataAndCreatesNoFile)
{
    SimSensor& sensor = addDevice();
    sensor.setRecording({});
    startLink();
    const QString file = files.randomAppDocumentsFile();

    // SyncSuccess{false} marks success without data; no erase follows, and no file, not even an
    // empty one, is written.
    EXPECT_EQ(sync(scanned(sensor), file), (QList<SyncResult>{SyncProgress{10, 100}, SyncSuccess{false}}));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(documents().isEmpty());
    EXPECT_EQ(sensor.commands(), QList<quint8>{0x31});
}

TEST_F(SensorLinkTest, ADigestMismatchFailsLeavesNoFileAndDoesNotErase)
{
    SimSensor& sensor = addDevice();
    sensor.setRecording(QByteArray(5000, 'r'));
    // One digest byte is flipped, so the check after the download fails; the failure event carries
    // the exception text, and the message is logged once under the sensor's sync tag.
    sensor.setFaults({.flipDigestByte = true});
    startLink();
    const QString file = files.randomAppDocumentsFile();

    const QList<SyncResult> events = sync(scanned(sensor), file);

    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0], SyncResult(SyncProgress{10, 100}));
    const auto* failure = std::get_if<SyncFailure>(&events[1]);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->errorMsg, "Sync failure");
    EXPECT_TRUE(failure->errorDetails->startsWith("UsbException: Checksums do not match.\n\n"))
        << failure->errorDetails->toStdString();
    EXPECT_TRUE(documents().isEmpty()) << documents().join(", ").toStdString();
    // No erase was sent, so the sensor keeps the recording.
    EXPECT_EQ(sensor.commands(), QList<quint8>{0x31});
    EXPECT_TRUE(sensor.hasRecording());
    EXPECT_EQ(logs.messages("UsbServiceSync-A1B2").filter("Checksums do not match.").size(), 1);
}

TEST_P(SensorLinkEraseFailure, WhenTheEraseAfterAVerifiedDownloadFailsTheRecordingIsKeptAndReported)
{
    SimSensor& sensor = addDevice();
    const QByteArray recording(3000, 'k');
    sensor.setRecording(recording);
    // Gone right after the digest: the erase cannot reach it.
    sensor.setFaults({.unplugAfterBytes = 1 + 4 + recording.size() + 32});
    startLink();
    const QString file = files.randomAppDocumentsFile();
    // The ReplacedFile case starts with an old three-byte file at the target, which the verified
    // recording must replace.
    if (GetParam().targetExists) {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }

    // Sync still reports success with data: the download was verified and stored, only the erase
    // failed, and that is logged once.
    EXPECT_EQ(sync(scanned(sensor), file), syncedWithData);
    EXPECT_EQ(readFile(file), recording);
    EXPECT_EQ(logs.messages("UsbServiceSync-A1B2").filter("the verified recording is kept").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, SensorLinkEraseFailure,
                         ::testing::Values(EraseFailureCase{"NewFile", false}, EraseFailureCase{"ReplacedFile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SensorLinkTest, FiveSensorsSyncInParallelWhileScanningGoesOn)
{
    QList<SimSensor*> sensors;
    // Five sensors spread over buses 1 and 2 at addresses 5 to 7, each bus and address pair
    // distinct: i = 3 gives bus 2, address 6. Each recording is 1000 bytes longer than the one
    // before.
    for (quint8 i = 0; i < 5; ++i) {
        SimSensor& sensor = addDevice({.busNumber = quint8(1 + i % 2),
                                       .address = quint8(5 + i / 2),
                                       .product = QStringLiteral("Tavrick_P%1").arg(i)});
        sensor.setGeneratedRecording(300000 + i * 1000);
        sensors << &sensor;
    }
    startLink();
    scan();
    ASSERT_EQ(published.last().size(), 5);

    const QList<ScanResult> found = published.last();
    QList<QString> targets;
    std::vector<QCoro::Task<QList<SyncResult>>> downloads;
    for (const ScanResult& result : found) {
        targets << files.randomAppDocumentsFile();
        // All five downloads start before any is awaited, so they run together while the two scans
        // below go on.
        downloads.push_back(collect(protocol->sync(result.device, targets.last())));
    }
    scan();
    scan();
    // Three lists in all, the first scan and two ticks, and each still finds all five sensors.
    EXPECT_EQ(published.size(), 3);
    EXPECT_EQ(published.last().size(), 5);

    for (size_t i = 0; i < downloads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QCoro::waitFor(std::move(downloads[i])), syncedWithData);
        // The length comes from the name rather than from i, so it holds whatever order the scan
        // listed the sensors in. The text from the tenth character on is the index, so index 3
        // gives 300000 + 3 * 1000 = 303000.
        const qint64 length = 300000 + found[qsizetype(i)].name.mid(9).toInt() * 1000; // "Tavrick_P<i>"
        EXPECT_EQ(readFile(targets[qsizetype(i)]), SimSensor::generatedRecording(0, length));
    }
    // Each sensor was erased once, after its download.
    for (SimSensor* sensor : sensors)
        EXPECT_EQ(sensor->eraseCount(), 1);
}

TEST_F(SensorLinkTest, ReadsTheFirmwareVersionAsUnpaddedLowerCaseHexParts)
{
    struct Case {
        quint8 major, minor, patch;
        QString text;
    };
    // Each part is printed in lower-case hex without leading zeros: 0x16 gives "16", 0x0A gives
    // "a", 0x10 gives "10" and 0x00 gives "0".
    const QList<Case> cases{{0x00, 0x16, 0x01, "0.16.1"}, {0x01, 0x0A, 0x00, "1.a.0"}, {0x00, 0x10, 0x02, "0.10.2"}};
    QList<SimSensor*> sensors;
    for (quint8 i = 0; i < cases.size(); ++i) {
        sensors << &addDevice({.address = quint8(7 + i), .product = QStringLiteral("Tavrick_V%1").arg(i)});
        sensors.last()->setFirmwareVersion(cases[i].major, cases[i].minor, cases[i].patch);
    }
    startLink();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text.toStdString());
        const UsbDeviceDescription device = scanned(*sensors[i]);
        EXPECT_EQ(QCoro::waitFor(protocol->getFirmwareVersion(device)), cases[i].text);
        // The extra answer bytes were drained: a second read works as well.
        EXPECT_EQ(QCoro::waitFor(protocol->getFirmwareVersion(device)), cases[i].text);
    }
}

TEST_F(SensorLinkTest, EraseReportsWhetherTheSensorAcknowledged)
{
    SimSensor& good = addDevice({.address = 7, .product = QStringLiteral("Tavrick_GOOD")});
    SimSensor& bad = addDevice({.address = 8, .product = QStringLiteral("Tavrick_BAD")});
    good.setRecording("data");
    bad.setRecording("data");
    // The bad sensor gives a wrong acknowledgement, so erase returns false and a warning is logged
    // under its erase tag.
    bad.setFaults({.wrongAck = true});
    startLink();

    EXPECT_TRUE(QCoro::waitFor(protocol->erase(scanned(good))));
    EXPECT_FALSE(good.hasRecording());
    EXPECT_FALSE(QCoro::waitFor(protocol->erase(scanned(bad))));
    EXPECT_TRUE(logs.lines().contains("UsbServiceErase-BAD WARNING UsbException: Failed to get ack."));
}

TEST_F(SensorLinkTest, AFirmwareUpdatePutsTheSensorInUpdateModeThenRunsTheTool)
{
    const FakeFirmwareTool& tool = useFakeTool();
    SimSensor& sensor = addDevice();
    startLink();

    const auto result = QCoro::waitFor(protocol->updateFirmware(scanned(sensor), "/fw/sensor-1.2.3.zip"));

    EXPECT_EQ(result, UsbUpdateFirmwareResult(UsbUpdateFirmwareSuccess{}));
    // 0x12, the update command, is the only command the sensor receives; the tool then runs from
    // its copy in the app support directory with the given package.
    EXPECT_TRUE(sensor.inFirmwareUpdateMode());
    EXPECT_EQ(sensor.commands(), QList<quint8>{0x12});
    const QString copy = files.appSupportFile("nrfutil");
    EXPECT_EQ(tool.calls(), (QList<QStringList>{{"chmod", "u+x", copy},
                                                {"nrfutil", "install", "nrf5sdk-tools"},
                                                {"nrfutil", "nrf5sdk-tools", "dfu", "usb-serial", "-pkg",
                                                 "/fw/sensor-1.2.3.zip", "-b", "115200", "-snr", "000000000001"}}));
}

TEST_F(SensorLinkTest, AnUpdateCommandThatCannotBeSentFailsAndTheToolNeverRuns)
{
    const FakeFirmwareTool& tool = useFakeTool();
    SimSensor& sensor = addDevice();
    sensor.setFaults({.failOut = true}); // the OUT endpoint stalls: the 0x12 is lost
    startLink();

    const auto result = QCoro::waitFor(protocol->updateFirmware(scanned(sensor), "/fw/sensor-1.2.3.zip"));

    const auto* failure = std::get_if<UsbUpdateFirmwareFailure>(&result);
    ASSERT_NE(failure, nullptr) << toString(result).toStdString();
    EXPECT_EQ(failure->errorMsg, std::nullopt);
    EXPECT_TRUE(failure->errorDetails->startsWith("UsbException: Failed to send command.\n\n"))
        << failure->errorDetails->toStdString();
    // Neither chmod nor the tool ran, and the failure is logged as a warning under the sensor's
    // update tag.
    EXPECT_TRUE(tool.calls().isEmpty());
    EXPECT_FALSE(sensor.inFirmwareUpdateMode());
    EXPECT_TRUE(logs.lines().contains("UsbServiceUpdateFirmware-A1B2 WARNING UsbException: Failed to send command."));
}

TEST_F(SensorLinkTest, QuittingStopsAHeldDownloadAtOnceErasesNothingAndRefusesNewCommands)
{
    SimSensor& sensor = addDevice();
    sensor.setGeneratedRecording(3000000);
    sensor.setFaults({.stallAfterBytes = 1 + 4 + 1000000}); // held after the first part
    startLink();
    const UsbDeviceDescription device = scanned(sensor);
    const QString file = files.randomAppDocumentsFile();
    QCoro::Task<QList<SyncResult>> download = collect(protocol->sync(device, file));
    // Waits until the sensor has seen at least four IN requests, so the download is under way and
    // held.
    ASSERT_TRUE(SimUsbFixture::eventually([&] { return sensor.inRequestSizes().size() >= 4; }));

    const auto quitting = std::chrono::steady_clock::now();
    // beginQuitting has to end the held transfer, so the download finishes within 5 s with a
    // failure, no erase and no file.
    protocol->beginQuitting();
    const QList<SyncResult> events = QCoro::waitFor(std::move(download));
    protocol.reset(); // what the process does on its way out

    EXPECT_LT(std::chrono::steady_clock::now() - quitting, 5s);
    ASSERT_EQ(events.size(), 2);
    const auto* failure = std::get_if<SyncFailure>(&events[1]);
    ASSERT_NE(failure, nullptr) << toString(events[1]).toStdString();
    EXPECT_TRUE(failure->errorDetails->startsWith("UsbException: Stopped: the app is quitting."));
    EXPECT_EQ(sensor.commands(), QList<quint8>{0x31});
    EXPECT_EQ(sensor.eraseCount(), 0);
    EXPECT_TRUE(documents().isEmpty()) << documents().join(", ").toStdString();
}

TEST_F(SensorLinkTest, OnceQuittingBeganNoCommandReachesASensor)
{
    SimSensor& sensor = addDevice();
    sensor.setRecording("data");
    startLink();
    const UsbDeviceDescription device = scanned(sensor);
    // From here on every command is refused before it reaches the sensor: sync fails, erase
    // returns false, the version is nullopt, and the update fails with the same text.
    protocol->beginQuitting();
    EXPECT_TRUE(protocol->isQuitting());

    const QList<SyncResult> events = sync(device, files.randomAppDocumentsFile());
    EXPECT_EQ(events.value(1), SyncResult(SyncFailure{"Sync failure", "UsbException: The app is quitting."}));
    EXPECT_FALSE(QCoro::waitFor(protocol->erase(device)));
    EXPECT_EQ(QCoro::waitFor(protocol->getFirmwareVersion(device)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(protocol->updateFirmware(device, "/fw/p.zip")),
              UsbUpdateFirmwareResult(UsbUpdateFirmwareFailure{std::nullopt, "UsbException: The app is quitting."}));
    EXPECT_TRUE(sensor.commands().isEmpty());
    EXPECT_TRUE(sensor.hasRecording());
}

TEST_F(SensorLinkTest, QuittingEndsARunningFirmwareUpdateAndItsTool)
{
    FakeFirmwareTool& tool = useFakeTool();
    tool.setBehaviour(FakeFirmwareTool::Step::dfu, {0, "", true});
    SimSensor& sensor = addDevice();
    startLink();
    // isUpdatingFirmware is true only while the tool runs, and false again once quitting has ended
    // it.
    EXPECT_FALSE(protocol->isUpdatingFirmware());

    QCoro::Task<UsbUpdateFirmwareResult> update = protocol->updateFirmware(scanned(sensor), "/fw/p.zip");
    ASSERT_TRUE(waitUntil([&] { return tool.calls().size() == 3; })) << "the transfer never started";
    EXPECT_TRUE(protocol->isUpdatingFirmware());
    protocol->beginQuitting();
    // The result is the tool's own stop text for the transfer step.
    const UsbUpdateFirmwareResult result = QCoro::waitFor(std::move(update));

    EXPECT_EQ(result, UsbUpdateFirmwareResult(UsbUpdateFirmwareFailure{
                          std::nullopt, "Failed to run dfu. (stopped: the app is quitting) ()"}));
    EXPECT_FALSE(protocol->isUpdatingFirmware());
}

TEST_F(SensorLinkTest, ASensorStaysClaimedWhileItsDownloadRunsOnUnheard)
{
    SimSensor& sensor = addDevice();
    sensor.setGeneratedRecording(3000000);
    sensor.setFaults({.stallAfterBytes = 1 + 4 + 1000000}); // held until the time-out
    sensor.setFirmwareVersion(0x00, 0x16, 0x01);
    startLink();
    const UsbDeviceDescription device = scanned(sensor);
    const QString file = files.randomAppDocumentsFile();
    // The listener reads the first event and goes away; the worker runs on.
    ASSERT_EQ(QCoro::waitFor(firstOf(protocol->sync(device, file))), SyncResult(SyncProgress{10, 100}));
    ASSERT_TRUE(SimUsbFixture::eventually([&] { return sensor.inRequestSizes().size() >= 4; }));

    // While the unheard download still holds the sensor, a version read is refused: it returns
    // nullopt, logs that the sensor is busy and sends no command.
    EXPECT_EQ(QCoro::waitFor(protocol->getFirmwareVersion(device)), std::nullopt);
    EXPECT_TRUE(logs.lines().contains(
        "UsbService WARNING Firmware version refused at bus 1 address 7: Sensor is busy with another command."))
        << logs.lines().join("\n").toStdString();
    EXPECT_EQ(sensor.commands(), QList<quint8>{0x31});
    protocol->beginQuitting(); // ends the held download
    protocol.reset();
    // Once quitting ended the held download, no file was left behind.
    EXPECT_TRUE(documents().isEmpty());
}

TEST_F(SensorLinkTest, ARecordingNobodyListenedForIsRemovedAndStaysOnTheSensor)
{
    SimSensor& sensor = addDevice();
    sensor.setGeneratedRecording(300000);
    sensor.setFirmwareVersion(0x00, 0x16, 0x01);
    startLink();
    const UsbDeviceDescription device = scanned(sensor);
    const QString file = files.randomAppDocumentsFile();
    // Only the first event is read; the worker finishes the download with nobody listening.
    ASSERT_EQ(QCoro::waitFor(firstOf(protocol->sync(device, file))), SyncResult(SyncProgress{10, 100}));

    // Claimed until the worker ends; then free for the next command.
    ASSERT_TRUE(waitUntil([&] {
        // The finished file is removed because nobody took the result, and no erase is sent, so
        // the sensor still holds the recording.
        return logs.lines().contains("UsbService WARNING Removed the unrecorded recording file " + file +
                                     "; the sensor keeps the recording");
    }));
    EXPECT_EQ(QCoro::waitFor(protocol->getFirmwareVersion(device)), "0.16.1");
    EXPECT_TRUE(sensor.hasRecording());
    EXPECT_EQ(sensor.eraseCount(), 0);
    EXPECT_TRUE(documents().isEmpty());
}
