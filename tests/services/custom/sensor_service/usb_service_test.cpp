/*
 * Drives `UsbService` through `ProtocolService` against a fake USB platform and a test clock. It
 * covers scan timing and filtering, scan logs, the rules around init, reporting of failed scans,
 * the failure results of commands, per-sensor busy locking, worker concurrency, and the static
 * translation of USB results into device-independent ones. The fixture shares a
 * `FakeUsbPlatform::Devices` record with the platform; tests change its device list, and read its
 * counters, under its mutex. It also keeps a raw pointer to the `UsbService` owned by
 * `ProtocolService` and records each list sent on `scanResultsPublished`. Timers fire only when a
 * test advances `clock`, and published lists are awaited with `waitUntil` instead of being checked
 * at once.
 */
#include "services/custom/protocol_service.h"
#include "services/custom/usb_service.h"

#include "support/fake_firmware_tool.h"
#include "support/fake_usb_platform.h"
#include "support/log_capture.h"
#include "support/recording_error_handler.h"
#include "support/sensor_link_services.h"
#include "support/sensor_result_printers.h"
#include "support/usb_record_printers.h"
#include "support/wait_until.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{

UsbDeviceDescription sensor(quint8 bus, const QString& address, std::optional<QString> product)
{
    // Every sensor uses the same vendor and product ids. Bus and address give its location, and
    // the product string is optional so that a tested sensor can lack a readable one.
    return {UsbDevice{address, 0x1915, 0x5203, 1, bus}, QStringLiteral("Nordic Semiconductor"), product,
            QStringLiteral("SERIAL")};
}

UsbDeviceDescription otherDevice(quint8 bus, const QString& address)
{
    // Different ids and no strings; the scan tests expect such devices never to be published.
    return {UsbDevice{address, 0x046d, 0xc52b, 1, bus}, std::nullopt, std::nullopt, std::nullopt};
}

// QCoro::waitFor never returns when the awaited task throws, so errors are caught in here.
template <typename T> QCoro::Task<bool> throwsLogicError(QCoro::Task<T> task)
{
    // Only `std::logic_error` is caught. A task that finishes normally yields false.
    try {
        co_await std::move(task);
    } catch (const std::logic_error&) {
        co_return true;
    }
    co_return false;
}

QCoro::Task<QList<SyncResult>> collect(QCoro::AsyncGenerator<SyncResult> events)
{
    QList<SyncResult> results;
    // Drains the generator to its end, so the list holds every event in the order it was emitted.
    QCORO_FOREACH(const SyncResult& result, events)
    {
        results << result;
    }
    co_return results;
}

class SensorServiceTest : public ::testing::Test, protected SensorLinkServices
{
protected:
    void SetUp() override
    {
        // Runs first, because `UsbService` is built from `appInfo`, the registry's file storage
        // and its clock.
        initServices();
        auto usb = std::make_unique<UsbService>(appInfo, registry.get<FileStorageService>(), registry.clock(),
                                                UsbServiceOptions{FakeUsbPlatform::registrar(devices), {}});
        // Takes the raw pointer before the `unique_ptr` is moved into `ProtocolService`, which
        // then owns the service.
        usbService = usb.get();
        protocol = std::make_unique<ProtocolService>(std::move(usb));
        // Init is awaited before the connect, so `published` records only lists from scans that
        // the tests start.
        QCoro::waitFor(protocol->init());
        QObject::connect(protocol.get(), &ProtocolService::scanResultsPublished, protocol.get(),
                         [this](const QList<ScanResult>& list) { published << list; });
    }

    void setDevices(const QList<UsbDeviceDescription>& list)
    {
        // The fake platform reads the same record through `registrar(devices)`; this mutex guards
        // the list and the `listings` and `opens` counters.
        QMutexLocker lock(&devices->mutex);
        devices->list = list;
    }
    // Waits until `count` lists were published in all.
    bool lists(qsizetype count)
    {
        // Uses `>=` so extra lists do not make the wait fail. Tests check exact counts separately,
        // as with `published.size()` being 3.
        return waitUntil([&] { return published.size() >= count; });
    }
    int listings() const
    {
        QMutexLocker lock(&devices->mutex);
        return devices->listings;
    }
    int opens() const
    {
        QMutexLocker lock(&devices->mutex);
        return devices->opens;
    }

    LogCapture logs;
    // Shared because the registrar handed to `UsbService` holds this same record.
    std::shared_ptr<FakeUsbPlatform::Devices> devices = std::make_shared<FakeUsbPlatform::Devices>();
    UsbService* usbService = nullptr;
    std::unique_ptr<ProtocolService> protocol;
    QList<QList<ScanResult>> published;
};

} // namespace

TEST_F(SensorServiceTest, ScansAtOnceAndEveryFiveSecondsPublishingOnlySensorsWithAProductString)
{
    const auto first = sensor(1, "7", "Tavrick_A1B2");
    const auto second = sensor(2, "7", "Tavrick_C3D4");
    // Only the two sensors with product strings are expected, in listing order. They share address
    // "7" but sit on different buses. The other device and the product-less sensor are dropped.
    setDevices({first, otherDevice(1, "3"), sensor(1, "9", std::nullopt), second});

    QCoro::waitFor(protocol->startScan());
    ASSERT_TRUE(lists(1));
    const QList<ScanResult> expected{{"Tavrick_A1B2", first, std::nullopt}, {"Tavrick_C3D4", second, std::nullopt}};
    EXPECT_EQ(published[0], expected);

    // 4999 ms after the immediate scan, no timer tick has come, so there is still one listing. One
    // more millisecond reaches 5 s.
    clock.advance(4999ms);
    EXPECT_EQ(listings(), 1);
    clock.advance(1ms);
    ASSERT_TRUE(lists(2));
    EXPECT_EQ(published[1], expected);

    // An empty listing is still published as an empty list and logged as "Found 0".
    setDevices({});
    clock.advance(5s);
    ASSERT_TRUE(lists(3));
    EXPECT_EQ(published.size(), 3);
    EXPECT_TRUE(published[2].isEmpty());
    EXPECT_TRUE(logs.messages("UsbService").contains("Found 0 Tavrick devices: []"));
}

TEST_F(SensorServiceTest, LogsTheStartAndEachListOfFoundSensors)
{
    const auto first = sensor(1, "7", "Tavrick_A1B2");
    setDevices({otherDevice(1, "3"), first});

    QCoro::waitFor(protocol->startScan());
    ASSERT_TRUE(lists(1));

    // The first line comes from the init in `SetUp`; the test then expects exactly one start line
    // and one line per found list.
    EXPECT_EQ(logs.messages("UsbService"), (QStringList{"Successful init: true", "Start scanning ...",
                                                        "Found 1 Tavrick devices: [" + first.toString() + "]"}));
}

TEST_F(SensorServiceTest, ASensorWithoutAReadableProductStringIsWarnedAboutOncePerAppearance)
{
    const auto unreadable = sensor(3, "4", std::nullopt);
    const auto warnings = [this] {
        QStringList lines;
        for (const QString& line : logs.lines())
            if (line.startsWith("UsbService WARNING"))
                lines << line;
        return lines;
    };
    setDevices({unreadable});
    QCoro::waitFor(protocol->startScan());
    ASSERT_TRUE(lists(1));
    // A second listing with the same sensor still present must not warn again.
    clock.advance(5s);
    ASSERT_TRUE(lists(2));
    ASSERT_EQ(warnings().size(), 1);
    // The warning names the sensor by bus and address, and it mentions udev.
    EXPECT_TRUE(warnings()[0].contains("bus 3 address 4")) << warnings()[0].toStdString();
    EXPECT_TRUE(warnings()[0].contains("udev")) << warnings()[0].toStdString();

    // The sensor vanishes for one listing and then returns, which counts as a new appearance, so a
    // second warning is expected.
    setDevices({});
    clock.advance(5s);
    ASSERT_TRUE(lists(3));
    setDevices({unreadable});
    clock.advance(5s);
    ASSERT_TRUE(lists(4));
    EXPECT_EQ(warnings().size(), 2);
    // A sensor whose product string cannot be read is never published.
    for (const auto& list : published)
        EXPECT_TRUE(list.isEmpty());
}

TEST_F(SensorServiceTest, ASecondStartAddsNoTimerAndAnnouncesScanningOnce)
{
    QList<bool> announced;
    QObject::connect(protocol.get(), &ProtocolService::scanningChanged, protocol.get(),
                     [&](bool value) { announced << value; });
    EXPECT_FALSE(protocol->isScanning());

    QCoro::waitFor(protocol->startScan());
    QCoro::waitFor(protocol->startScan());
    EXPECT_TRUE(protocol->isScanning());
    // The second `startScan` sends no second `scanningChanged(true)` and adds no second timer.
    EXPECT_EQ(announced, QList<bool>{true});
    EXPECT_EQ(clock.activeTimerCount(), 1);

    ASSERT_TRUE(lists(1));
    clock.advance(5s);
    ASSERT_TRUE(lists(2));
    clock.advance(5s);
    ASSERT_TRUE(lists(3));
    // The immediate listing plus two ticks gives 3, which shows the second start did not list
    // again.
    EXPECT_EQ(listings(), 3);
}

TEST_F(SensorServiceTest, InitRunsOnceAndScanningNeedsIt)
{
    // A second init fails with `std::logic_error`; the first init ran in `SetUp`.
    EXPECT_TRUE(QCoro::waitFor(throwsLogicError(protocol->init())));

    UsbService uninitialised(appInfo, registry.get<FileStorageService>(), registry.clock(),
                             UsbServiceOptions{FakeUsbPlatform::registrar(devices), {}});
    // `startScan` before init fails the same way.
    EXPECT_TRUE(QCoro::waitFor(throwsLogicError(uninitialised.startScan())));
}

TEST_F(SensorServiceTest, AFailedScanGoesToTheCrashHooksAndTheNextScanRunsAsUsual)
{
    RecordingErrorHandler hooks;
    devices->failListing = true;
    QCoro::waitFor(protocol->startScan());
    // The listing error is expected to reach the recorded error hooks as its message, and no list
    // is published for the failed scan.
    ASSERT_TRUE(waitUntil([&] { return !hooks.errors.isEmpty(); }));
    EXPECT_EQ(hooks.errors, QStringList{"listing failed"});
    EXPECT_TRUE(published.isEmpty());

    devices->failListing = false;
    setDevices({sensor(1, "7", "Tavrick_A1B2")});
    // The timer keeps running after a failure, so the next tick lists and publishes as usual.
    clock.advance(5s);
    ASSERT_TRUE(lists(1));
    EXPECT_EQ(published[0].size(), 1);
}

TEST_F(SensorServiceTest, CommandsOnASensorThatCannotBeOpenedGiveTheirFailureResults)
{
    FakeFirmwareTool tool;
    tool.installAsAsset("assets/executables/linux/nrfutil");
    // Makes the service look for the fake `nrfutil` in the tool's assets directory.
    qputenv("TAVRICK_EXTERNAL_ASSETS_DIR", tool.assetsDir().toUtf8());
    const auto gone = sensor(1, "7", "Tavrick_A1B2");
    const QString file = files.randomAppDocumentsFile();
    const QString openError = "UsbException: Failed to open device.\n\n";

    // Opening the sensor fails. Sync still first emits a progress of 10 of 100 and then ends with
    // a failure, and no output file is created.
    const QList<SyncResult> events = QCoro::waitFor(collect(protocol->sync(gone, file)));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0], SyncResult(SyncProgress{10, 100}));
    const auto* failure = std::get_if<SyncFailure>(&events[1]);
    ASSERT_NE(failure, nullptr) << toString(events[1]).toStdString();
    EXPECT_EQ(failure->errorMsg, "Sync failure");
    // The details begin with the exception text and a blank line; anything after that is not
    // checked.
    EXPECT_TRUE(failure->errorDetails->startsWith(openError)) << failure->errorDetails->toStdString();
    EXPECT_FALSE(QFile::exists(file));

    EXPECT_FALSE(QCoro::waitFor(protocol->erase(gone)));
    EXPECT_EQ(QCoro::waitFor(protocol->getFirmwareVersion(gone)), std::nullopt);

    const auto update = QCoro::waitFor(protocol->updateFirmware(gone, "/fw/package.zip"));
    const auto* updateFailure = std::get_if<UsbUpdateFirmwareFailure>(&update);
    ASSERT_NE(updateFailure, nullptr);
    // A firmware update reports no message, only details, unlike sync's fixed "Sync failure".
    EXPECT_EQ(updateFailure->errorMsg, std::nullopt);
    EXPECT_TRUE(updateFailure->errorDetails->startsWith(openError)) << updateFailure->errorDetails->toStdString();
    // The tool is never called because opening fails first, yet it is already copied into the app
    // support files.
    EXPECT_TRUE(tool.calls().isEmpty());
    EXPECT_TRUE(QFile::exists(files.appSupportFile("nrfutil")));

    // Each worker logs under its own name: prefix and product without "Tavrick_".
    for (const char* logger : {"UsbServiceSync-A1B2", "UsbServiceErase-A1B2", "UsbServiceFirmwareVersion-A1B2",
                               "UsbServiceUpdateFirmware-A1B2"}) {
        // Each worker is expected to log just one warning line: the exception's first line,
        // without the details.
        SCOPED_TRACE(logger);
        const QStringList lines = logs.lines().filter(QString(logger) + " WARNING ");
        EXPECT_EQ(lines, QStringList{QString(logger) + " WARNING UsbException: Failed to open device."});
    }
    qunsetenv("TAVRICK_EXTERNAL_ASSETS_DIR");
}

TEST_F(SensorServiceTest, AFirmwareUpdateWithoutItsToolFailsBeforeTouchingTheSensor)
{
    // Points the asset lookup at a directory that does not exist.
    qputenv("TAVRICK_EXTERNAL_ASSETS_DIR", prefsDir.filePath("no-assets").toUtf8());

    const auto update = QCoro::waitFor(protocol->updateFirmware(sensor(1, "7", "Tavrick_A1B2"), "/fw/p.zip"));

    const auto* failure = std::get_if<UsbUpdateFirmwareFailure>(&update);
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->errorDetails->startsWith("Asset not found: assets/executables/linux/nrfutil\n\n"))
        << failure->errorDetails->toStdString();
    // The missing tool ends the update before the sensor is ever opened.
    EXPECT_EQ(opens(), 0);
    qunsetenv("TAVRICK_EXTERNAL_ASSETS_DIR");
}

TEST_F(SensorServiceTest, ASecondCommandOnABusySensorFailsFastWhileOtherSensorsProceed)
{
    QSemaphore release;
    // Each device open waits on this semaphore, so the first commands stay busy until the test
    // releases them.
    devices->holdOpen = &release;
    const auto busy = sensor(1, "7", "Tavrick_A1B2");
    const auto sameAddressOtherBus = sensor(2, "7", "Tavrick_C3D4");

    auto erasing = protocol->erase(busy);
    auto other = protocol->getFirmwareVersion(sameAddressOtherBus);
    // Both opens happen. Same address on another bus is a different sensor, so the busy lock does
    // not cover it.
    ASSERT_TRUE(waitUntil([&] { return opens() == 2; }));

    const QList<SyncResult> events = QCoro::waitFor(collect(protocol->sync(busy, files.randomAppDocumentsFile())));
    // The busy failure has plain details, with no blank line after the message.
    EXPECT_EQ(events,
              (QList<SyncResult>{SyncProgress{10, 100},
                                 SyncFailure{"Sync failure", "UsbException: Sensor is busy with another command."}}));
    EXPECT_EQ(QCoro::waitFor(protocol->getFirmwareVersion(busy)), std::nullopt);
    EXPECT_FALSE(QCoro::waitFor(protocol->erase(busy)));
    // The three refused commands never opened the device.
    EXPECT_EQ(opens(), 2);

    release.release(2);
    // The held commands go on after the release and end with their failure results.
    EXPECT_FALSE(QCoro::waitFor(std::move(erasing)));
    EXPECT_EQ(QCoro::waitFor(std::move(other)), std::nullopt);

    // Free again once its command ended.
    release.release(1);
    EXPECT_EQ(QCoro::waitFor(protocol->getFirmwareVersion(busy)), std::nullopt);
    EXPECT_EQ(opens(), 3);
}

TEST_F(SensorServiceTest, SixteenCommandsOnSixteenSensorsRunAtTheSameTime)
{
    QSemaphore release;
    devices->holdOpen = &release;
    std::vector<QCoro::Task<bool>> erases;
    // Uses one distinct sensor for each worker thread. All of their opens must be waiting at once,
    // or the wait below fails.
    for (int i = 0; i < UsbService::workerThreads; ++i)
        erases.push_back(protocol->erase(sensor(1, QString::number(10 + i), "Tavrick_S" + QString::number(i))));

    ASSERT_TRUE(waitUntil([&] { return opens() == UsbService::workerThreads; }));
    release.release(UsbService::workerThreads);
    for (auto& erase : erases)
        EXPECT_FALSE(QCoro::waitFor(std::move(erase)));
}

TEST(ProtocolServiceTranslation, UsbEventsBecomeDeviceIndependentOnesOneForOne)
{
    const std::vector<std::pair<UsbSyncResult, SyncResult>> cases{
        {UsbSyncProgress{10, 100}, SyncProgress{10, 100}},
        {UsbSyncSuccess{true}, SyncSuccess{true}},
        {UsbSyncSuccess{false}, SyncSuccess{false}},
        {UsbSyncFailure{"Sync failure", "details"}, SyncFailure{"Sync failure", "details"}},
        {UsbSyncFailure{std::nullopt, std::nullopt}, SyncFailure{"Sync failure", std::nullopt}},
    };
    for (const auto& [usb, expected] : cases) {
        SCOPED_TRACE(toString(usb).toStdString());
        EXPECT_EQ(ProtocolService::toSyncResult(usb), expected);
    }
}

TEST(ProtocolServiceTranslation, ScanListsKeepOrderAndHaveNoSignalStrength)
{
    const auto a = sensor(1, "7", "Tavrick_A1B2");
    const auto b = sensor(1, "8", "Tavrick_C3D4");
    // Keeps the input order, which is not sorted, and sets every signal strength to null. An empty
    // input gives an empty list.
    EXPECT_EQ(ProtocolService::toScanResults({{"Tavrick_C3D4", b}, {"Tavrick_A1B2", a}}),
              (QList<ScanResult>{{"Tavrick_C3D4", b, std::nullopt}, {"Tavrick_A1B2", a, std::nullopt}}));
    EXPECT_TRUE(ProtocolService::toScanResults({}).isEmpty());
}
