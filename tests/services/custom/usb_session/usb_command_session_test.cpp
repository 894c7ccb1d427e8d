/*
 * Tests whole USB command sessions against a simulated sensor: downloading a recording, running
 * commands, and how each failure is reported. A download reads the one-byte ack, then the
 * four-byte length, then the recording in parts, then a 32-byte digest. It checks that digest
 * against one computed over what it read, and only then replaces the target file. Every test
 * checks the text of the error thrown, what the sensor received, what was logged, and that the
 * device ends up closed. SessionTest gives each test its own temporary directory so leftover files
 * can be detected.
 */
#include "services/custom/usb_access/brant_usb_linux.h"
#include "services/custom/usb_access/libusb_binding.h"
#include "services/custom/usb_command_session.h"

#include "support/file_contents.h"
#include "support/log_capture.h"
#include "support/sim_usb_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

// Vendor, product, bus and address of the default simulated sensor.
const UsbDeviceLocation sensorOnBus1{0x1915, 0x5203, 1, QStringLiteral("7")};
// Every captured log line starts with this name, and log.messages filters by it.
const Logger sessionLogger(QStringLiteral("UsbServiceSync-A1B2"));
// Short time-outs: the faults below make reads wait for them.
const UsbSessionTimeouts shortTimeouts{.answerMs = 200, .recordingMs = 200};

// The error's text.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// Prints each byte as an unsigned decimal, so an ack byte of 0x0A becomes "[10]".
QString listText(const QByteArray& bytes)
{
    QStringList items;
    for (const char b : bytes)
        items << QString::number(quint8(b));
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

class SessionTest : public SimUsbFixture
{
protected:
    void SetUp() override
    {
        SimUsbFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("recording.asi"));
    }
    QStringList filesInDir() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir_;
    QString path_;
};

// A download scenario: the recording length and the expected sizes of the reads for the recording
// itself.
struct DownloadCase {
    const char* name;
    qint64 length;
    QList<qint64> recordingReads;
};
void PrintTo(const DownloadCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

class Download : public SessionTest, public ::testing::WithParamInterface<DownloadCase>
{
};

TEST_P(Download, ReadsTheRecordingInPartsChecksItAndLeavesItOnTheSensor)
{
    const DownloadCase& c = GetParam();
    SimSensor& sensor = addDevice();
    sensor.setGeneratedRecording(c.length);
    startUsb();
    // An existing file at the target shows whether the download replaced it.
    writeFile(path_, "old content");

    const qint64 length = UsbCommandSession::download(sensorOnBus1, path_, {}, sessionLogger);

    EXPECT_EQ(length, c.length);
    // The recording reads are framed by the ack read (1 byte), the length read (4) and the digest
    // read (32).
    QList<qint64> expectedReads{1, 4};
    expectedReads << c.recordingReads << 32;
    EXPECT_EQ(sensor.inRequestSizes(), expectedReads);
    // Only the download command 0x31 is sent; erasing is a separate command, so the recording
    // stays on the sensor.
    EXPECT_EQ(sensor.commands(), QList<quint8>{0x31});
    EXPECT_EQ(sensor.hasRecording(), c.length > 0); // erasing is a command of its own
    if (c.length > 0)
        EXPECT_TRUE(readFile(path_, "<missing>") == SimSensor::generatedRecording(0, c.length)) << "file differs";
    else
        EXPECT_EQ(readFile(path_, "<missing>"), "old content"); // an empty recording leaves the file alone
    EXPECT_EQ(filesInDir(), QStringList{"recording.asi"});
    EXPECT_TRUE(eventually([&] { return sensor.openHandleCount() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(UsbCommandSession, Download,
                         ::testing::Values(DownloadCase{"Empty", 0, {}}, DownloadCase{"OneByte", 1, {1}},
                                           DownloadCase{"JustBelowOneMebibyte", 1048575, {1048575}},
                                           DownloadCase{"OneMebibyte", 1048576, {524288, 524288}},
                                           DownloadCase{"OneMebibytePlus24", 1048600, {524288, 524312}},
                                           DownloadCase{"TenMegabytes", 10000000, QList<qint64>(10, 1000000)}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{

// A fault scenario: the sensor's faults, the recording length, the size limit passed to the
// download, the expected error text and the expected read sizes.
struct FaultCase {
    const char* name;
    SimSensorFaults faults;
    qint64 length;
    qint64 maxRecordingBytes;
    std::string error;
    QList<qint64> reads; // empty: not checked
};
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

class DownloadFault : public SessionTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(DownloadFault, FailsWithoutErasingWritingOrLeavingTheDeviceOpen)
{
    const FaultCase& c = GetParam();
    SimSensor& sensor = addDevice();
    sensor.setGeneratedRecording(c.length);
    sensor.setFaults(c.faults);
    startUsb();

    const std::string error = errorOf([&] {
        UsbCommandSession::download(
            sensorOnBus1, path_, {.maxRecordingBytes = c.maxRecordingBytes, .timeouts = shortTimeouts}, sessionLogger);
    });

    EXPECT_EQ(error, c.error);
    // Whatever fails, only the download command goes out and the recording stays on the sensor.
    EXPECT_EQ(sensor.commands(), QList<quint8>{0x31});
    EXPECT_TRUE(sensor.hasRecording());
    // No target was created before the download, so an empty directory means neither the file nor
    // a temporary was left.
    EXPECT_TRUE(filesInDir().isEmpty()) << filesInDir().join(' ').toStdString();
    if (!c.reads.isEmpty()) {
        EXPECT_EQ(sensor.inRequestSizes(), c.reads);
    }
    EXPECT_TRUE(eventually([&] { return sensor.openHandleCount() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    UsbCommandSession, DownloadFault,
    ::testing::Values(
        FaultCase{"FlippedDigest",
                  {.flipDigestByte = true},
                  100,
                  1000,
                  "UsbException: Checksums do not match.",
                  {1, 4, 100, 32}},
        FaultCase{"WrongAck", {.wrongAck = true}, 100, 1000, "UsbException: Failed to get ack.", {1}},
        FaultCase{
            "NegativeLength", {.announcedLength = -5}, 100, 1000, "UsbException: Got negative dataSize: -5", {1, 4}},
        FaultCase{"LengthAboveTheLimit", {}, 2000, 1999, "UsbException: Got too large dataSize: 2000", {1, 4}},
        FaultCase{"StallMidRecording",
                  {.stallAfterBytes = 1500000},
                  3000000,
                  1LL << 31,
                  "bulkTransferIn error: LIBUSB_ERROR_TIMEOUT",
                  {1, 4, 1000000, 1000000}},
        FaultCase{"UnplugMidRecording",
                  {.unplugAfterBytes = 1500000},
                  3000000,
                  1LL << 31,
                  "bulkTransferIn error: LIBUSB_ERROR_NO_DEVICE",
                  {1, 4, 1000000, 1000000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, LogsEveryStepOfADownload)
{
    const QByteArray recording("\x01\x02\x03", 3);
    SimSensor& sensor = addDevice();
    sensor.setRecording(recording);
    startUsb();
    LogCapture log;

    UsbCommandSession::download(sensorOnBus1, path_, {}, sessionLogger);

    // The digest lines show the SHA-256 of the recording in listText form, the same digest on both
    // sides of "vs".
    const QString digest = listText(QCryptographicHash::hash(recording, QCryptographicHash::Sha256));
    const QString s = QStringLiteral("UsbServiceSync-A1B2 ");
    // Every step logs at FINE except the expected-checksum line at INFO. 49 is the command byte
    // 0x31 in decimal, and the release of the interface is the last line.
    EXPECT_EQ(log.lines(),
              (QStringList{s + "FINE Open device: true",
                           s + "FINE Configuration: {id: 1, index: 0, interfaces: [{id: 0, alternateSetting: 0, "
                               "endpoints: [{endpointNumber: 1, direction: 0}, {endpointNumber: 1, direction: 128}]}]}",
                           s + "FINE Claim interface: true", s + "FINE Running command: 49",
                           s + "FINE bulkTransferOut 1", s + "FINE ack: [10]", s + "FINE dataSize: 3",
                           s + "FINE Checksum: " + digest, s + "INFO Expected checksum: " + digest + " vs " + digest,
                           s + "FINE Checksums match!!!!", s + "FINE Release interface: true"}));
    EXPECT_EQ(readFile(path_, "<missing>"), recording);
}

TEST_F(SessionTest, ALargeRecordingIsReadInLoggedPartsWithProgress)
{
    SimSensor& sensor = addDevice();
    sensor.setGeneratedRecording(1048600);
    startUsb();
    LogCapture log;
    QList<std::pair<qint64, qint64>> progress;

    UsbCommandSession::download(sensorOnBus1, path_,
                                {.progress =
                                     [&](qint64 received, qint64 expected) {
                                         progress.append({received, expected});
                                     }},
                                sessionLogger);

    // Only this session's messages, without logger name and level, so the part lines can be
    // located after the length line.
    const QStringList lines = log.messages(sessionLogger.name());
    const qsizetype start = lines.indexOf("dataSize: 1048600");
    ASSERT_GE(start, 0);
    EXPECT_EQ(lines.mid(start + 1, 5), (QStringList{"Splitting reading data into 2 reads",
                                                    "The split chunks: [524288, 524312]", "Read chunk 0 of size 524288",
                                                    "Read chunk 1 of size 524312", "Successfully read 1048600 bytes"}));
    // Progress is reported before the first part and after each part, always with the total: 0,
    // then 524288, then 1048600.
    EXPECT_EQ(progress, (QList<std::pair<qint64, qint64>>{{0, 1048600}, {524288, 1048600}, {1048600, 1048600}}));
}

TEST_F(SessionTest, TwoFirmwareVersionReadsInARowBothSucceed)
{
    SimSensor& sensor = addDevice();
    sensor.setFirmwareVersion(0x00, 0x16, 0x01);
    startUsb();

    // The answer is eight bytes, the three version bytes then zeros.
    const QByteArray expected("\x00\x16\x01\x00\x00\x00\x00\x00", 8);
    EXPECT_EQ(UsbCommandSession::readFirmwareVersion(sensorOnBus1, sessionLogger), expected);
    EXPECT_EQ(UsbCommandSession::readFirmwareVersion(sensorOnBus1, sessionLogger), expected);
    EXPECT_EQ(sensor.commands(), (QList<quint8>{0x13, 0x13}));
    // Each call reads the 1-byte ack and then three 8-byte reads. The second call succeeds the
    // same way, so the first one must have left the device free.
    EXPECT_EQ(sensor.inRequestSizes(), (QList<qint64>{1, 8, 8, 8, 1, 8, 8, 8}));
}

TEST_F(SessionTest, EraseAndFirmwareUpdateModeSendTheirCommands)
{
    SimSensor& sensor = addDevice();
    sensor.setRecording("data");
    startUsb();

    // With answerLength 0 the call returns just the ack byte 0x0A; command 0x41 erases the
    // recording.
    EXPECT_EQ(UsbCommandSession::connectDeviceAndRunCommand(sensorOnBus1, {.commandByte = 0x41, .answerLength = 0},
                                                            sessionLogger),
              QByteArray(1, char(0x0A)));
    EXPECT_FALSE(sensor.hasRecording());
    UsbCommandSession::enterFirmwareUpdateMode(sensorOnBus1, sessionLogger);
    EXPECT_TRUE(sensor.inFirmwareUpdateMode());
    EXPECT_EQ(sensor.commands(), (QList<quint8>{0x41, 0x12}));
    // Only the erase read an ack; entering firmware update mode with 0x12 reads nothing back.
    EXPECT_EQ(sensor.inRequestSizes(), QList<qint64>{1});
    EXPECT_TRUE(eventually([&] { return sensor.openHandleCount() == 0; }));
}

TEST_F(SessionTest, AFailedSendFailsACommandWithoutAnswerAndAnExpectedAckTimesOut)
{
    SimSensor& sensor = addDevice();
    // With sends failing, nothing reaches the sensor, so every command list stays empty.
    sensor.setFaults({.failOut = true});
    startUsb();
    LogCapture log;

    // A command that reads no answer fails on the send itself. Erase still waits for its ack, so
    // it ends in a read timeout.
    EXPECT_EQ(errorOf([] { UsbCommandSession::enterFirmwareUpdateMode(sensorOnBus1, sessionLogger); }),
              "UsbException: Failed to send command.");
    EXPECT_EQ(errorOf([] { UsbCommandSession::erase(sensorOnBus1, sessionLogger, shortTimeouts); }),
              "bulkTransferIn error: LIBUSB_ERROR_TIMEOUT");
    EXPECT_FALSE(sensor.inFirmwareUpdateMode());

    EXPECT_EQ(log.messages(sessionLogger.name()).count("bulkTransferOut -1"), 2);
    EXPECT_TRUE(sensor.commands().isEmpty());
    // Both sessions log the failed send as -1 and still release the interface.
    EXPECT_EQ(log.messages(sessionLogger.name()).count("Release interface: true"), 2);
}

TEST_F(SessionTest, AMissingDeviceFailsToOpen)
{
    addDevice();
    startUsb();
    LogCapture log;
    const UsbDeviceLocation otherBus{0x1915, 0x5203, 2, QStringLiteral("7")};

    // No sensor sits on bus 2, so the session stops at the open and logs only that step.
    EXPECT_EQ(errorOf([&] { UsbCommandSession::erase(otherBus, sessionLogger); }),
              "UsbException: Failed to open device.");
    EXPECT_EQ(log.messages(sessionLogger.name()), QStringList{"Open device: false"});
}

TEST_F(SessionTest, AnInterfaceHeldElsewhereFailsTheClaimAndTheDeviceIsStillClosed)
{
    SimSensor& sensor = addDevice();
    startUsb();
    // A second access layer that holds the interface for the whole test, so the session's claim
    // must fail.
    BrantUsbLinux other(LibusbBinding::load(QStringLiteral("libusb-1.0.so.0")));
    ASSERT_TRUE(other.init());
    ASSERT_TRUE(other.openDeviceAlt(0x1915, 0x5203, 1, QStringLiteral("7")));
    ASSERT_TRUE(other.claimInterface(other.getConfiguration(0).interfaces.first()));
    LogCapture log;

    EXPECT_EQ(errorOf([] { UsbCommandSession::erase(sensorOnBus1, sessionLogger); }),
              "UsbException: Failed to claim interface.");

    const QStringList lines = log.messages(sessionLogger.name());
    EXPECT_TRUE(lines.contains("Claim interface: false"));
    // Nothing was claimed, so no release is attempted.
    EXPECT_FALSE(lines.filter("Release interface").size() > 0);
    // Only the other layer's handle stays open, so the session closed its own handle after the
    // failed claim.
    EXPECT_TRUE(eventually([&] { return sensor.openHandleCount() == 1; }));
    EXPECT_TRUE(sensor.commands().isEmpty());
}

TEST_F(SessionTest, AConfigurationWithoutUsableInterfaceOrEndpointsFailsBeforeSending)
{
    struct Case {
        const char* name;
        QList<QList<quint8>> interfaces;
        std::string error;
    };
    // Interface entries are endpoint addresses: 0x81 and 0x82 are IN only, 0x01 and 0x02 OUT only.
    const Case cases[] = {
        {"no interface", {}, "UsbException: No interface in configuration."},
        {"no OUT endpoint", {{0x81, 0x82}}, "UsbException: No OUT endpoint on interface."},
        {"no IN endpoint", {{0x01, 0x02}}, "UsbException: No IN endpoint on interface."},
    };
    QList<SimSensor*> sensors;
    for (int i = 0; i < 3; ++i)
        sensors << &addDevice({.address = quint8(10 + i), .interfaces = cases[i].interfaces});
    startUsb();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        const UsbDeviceLocation location{0x1915, 0x5203, 1, QString::number(10 + i)};
        EXPECT_EQ(errorOf([&] { UsbCommandSession::erase(location, sessionLogger); }), cases[i].error);
        // The configuration is checked before sending, so no command reaches the sensor and the
        // device is closed again.
        EXPECT_TRUE(sensors[i]->commands().isEmpty());
        EXPECT_TRUE(eventually([&] { return sensors[i]->openHandleCount() == 0; }));
    }
}

TEST_F(SessionTest, OnceStoppedAWaitingDownloadEndsAtOnceAndNoCommandGoesOut)
{
    SimSensor& sensor = addDevice();
    sensor.setGeneratedRecording(3000000);
    // The sensor sends the 1-byte ack, the 4-byte length and the first 1000000-byte part, then
    // holds back the second part.
    sensor.setFaults({.stallAfterBytes = 1 + 4 + 1000000}); // held after the first part
    startUsb();
    std::atomic<bool> stop = false;
    // Default options keep the full time-outs, so only the stop flag can end the wait within the
    // five-second bound checked below.
    UsbDownloadOptions options; // the full time-outs: only the stop flag can end the wait soon
    options.timeouts.stop = &stop;

    std::string error;
    std::thread worker([&] {
        // The worker thread sets up its own access layer before it downloads.
        startUsb(); // the worker thread's own access layer
        error = errorOf([&] { UsbCommandSession::download(sensorOnBus1, path_, options, sessionLogger); });
    });
    // Four requests mean the ack, the length, the first part and the second part, which is now
    // waiting.
    ASSERT_TRUE(eventually([&] { return sensor.inRequestSizes().size() >= 4; })); // waiting for the second part
    const auto stopped = std::chrono::steady_clock::now();
    stop = true;
    worker.join();

    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
    // Stopping ends the download with its own error, leaves no file and keeps the recording on the
    // sensor.
    EXPECT_EQ(error, "UsbException: Stopped: the app is quitting.");
    EXPECT_TRUE(filesInDir().isEmpty()) << filesInDir().join(' ').toStdString();
    EXPECT_TRUE(sensor.hasRecording());
    EXPECT_TRUE(eventually([&] { return sensor.openHandleCount() == 0; }));

    // Stopped for good: the next command never reaches the sensor.
    EXPECT_EQ(errorOf([&] { UsbCommandSession::erase(sensorOnBus1, sessionLogger, {.stop = &stop}); }),
              "UsbException: Stopped: the app is quitting.");
    EXPECT_EQ(sensor.commands(), QList<quint8>{0x31});
    EXPECT_EQ(sensor.eraseCount(), 0);
}
