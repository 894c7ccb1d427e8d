/*
 * Tests FirmwareUpdateTool, which runs three processes in order: chmod on the tool copy, an
 * install step, then the transfer. The fake tool records each call and can fail, print error
 * output or hang at any step. The first failure ends the sequence, and its details give the step,
 * the exit code, time-out or stop reason, and the error output. A per-step time limit kills a hung
 * step, a shared stop flag kills the running step and refuses new ones, and a tool path that
 * cannot be started throws.
 */
#include "services/custom/firmware_update_tool.h"

#include "support/fake_firmware_tool.h"
#include "support/qt_printers.h"
#include "support/sensor_result_printers.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Step = FakeFirmwareTool::Step;

namespace
{

// The space in the path checks that the package reaches the transfer as a single argument.
const QString package = QStringLiteral("/data/fw/sensor package.zip");

QStringList chmodCall(const FakeFirmwareTool& tool)
{
    return {"chmod", "u+x", tool.toolPath()};
}
QStringList installCall()
{
    return {"nrfutil", "install", "nrf5sdk-tools"};
}
QStringList dfuCall()
{
    return {"nrfutil", "nrf5sdk-tools", "dfu", "usb-serial", "-pkg", package, "-b", "115200", "-snr", "000000000001"};
}

// Default limits unless a test passes its own, so only tests with short limits see time-outs.
FirmwareUpdateTool makeTool(const FakeFirmwareTool& fake, FirmwareToolLimits limits = {})
{
    return FirmwareUpdateTool(fake.toolPath(), limits, Logger(QStringLiteral("UsbServiceUpdateFirmware-A1")));
}

struct StepCase {
    const char* name;
    Step step;
    FakeFirmwareTool::Behaviour behaviour;
    QString details;
    int callsMade; // of chmod, install, dfu
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirmwareUpdateToolSteps : public ::testing::TestWithParam<StepCase>
{
};

} // namespace

TEST(FirmwareUpdateTool, RunsChmodInstallAndTransferInSequenceWithExactArguments)
{
    FakeFirmwareTool fake;
    // Chmod is faked so it is recorded as the first call; without this the real chmod runs
    // unrecorded, as the next test shows.
    fake.fakeChmod();

    EXPECT_EQ(makeTool(fake).update(package), UsbUpdateFirmwareResult(UsbUpdateFirmwareSuccess{}));
    EXPECT_EQ(fake.calls(), (QList<QStringList>{chmodCall(fake), installCall(), dfuCall()}));
}

TEST(FirmwareUpdateTool, TheRealChmodMakesTheCopiedToolExecutable)
{
    FakeFirmwareTool fake;
    // The copy starts without execute permission, so the test can see the real chmod add the
    // owner's execute bit.
    ASSERT_FALSE(QFileInfo(fake.toolPath()).isExecutable());

    EXPECT_EQ(makeTool(fake).update(package), UsbUpdateFirmwareResult(UsbUpdateFirmwareSuccess{}));
    EXPECT_TRUE(QFileInfo(fake.toolPath()).permissions().testFlag(QFileDevice::ExeOwner));
    EXPECT_EQ(fake.calls(), (QList<QStringList>{installCall(), dfuCall()}));
}

TEST_P(FirmwareUpdateToolSteps, AFailingStepStopsTheSequenceWithItsText)
{
    const StepCase& c = GetParam();
    FakeFirmwareTool fake;
    fake.fakeChmod();
    fake.setBehaviour(c.step, c.behaviour);
    // Only a hanging step gets a short limit; the others must never hit theirs on a busy machine.
    FirmwareToolLimits limits{60s, 60s, 60s};
    // The 300 ms limit shows up in the expected text as "timed out after 0.3 s".
    if (c.behaviour.hang)
        (c.step == Step::install ? limits.install : limits.transfer) = 300ms;

    const auto result = makeTool(fake, limits).update(package);

    EXPECT_EQ(result, UsbUpdateFirmwareResult(UsbUpdateFirmwareFailure{std::nullopt, c.details}));
    const QList<QStringList> all{chmodCall(fake), installCall(), dfuCall()};
    const QList<QStringList> calls = fake.calls();
    // On a busy machine a hung step can be killed before its script gets to record the call;
    // every step before it is recorded all the same, and none after it runs.
    const bool killedBeforeRecording = c.behaviour.hang && calls.size() == c.callsMade - 1;
    EXPECT_EQ(calls, all.mid(0, killedBeforeRecording ? c.callsMade - 1 : c.callsMade));
}

// Each case gives the failing step, its exit code, error output and hang flag, the expected
// details, and how many calls are recorded: 1 when chmod fails, 2 for install, 3 for the transfer.
INSTANTIATE_TEST_SUITE_P(
    Steps, FirmwareUpdateToolSteps,
    ::testing::Values(
        StepCase{"ChmodFails", Step::chmod, {1, "chmod: no\\n", false}, "Failed to chmod. (1) (chmod: no)", 1},
        StepCase{
            "InstallFails", Step::install, {2, "a\\r\\nb\\n", false}, "Failed to install nrf5sdk-tools. (2) (a\nb)", 2},
        StepCase{"TransferFails", Step::dfu, {1, "x", false}, "Failed to run dfu. (1) (x)", 3},
        StepCase{"TransferFailsSilently", Step::dfu, {3, "", false}, "Failed to run dfu. (3) ()", 3},
        StepCase{"HungInstallIsKilled",
                 Step::install,
                 {0, "", true},
                 "Failed to install nrf5sdk-tools. (timed out after 0.3 s) ()",
                 2},
        StepCase{"HungTransferIsKilled", Step::dfu, {0, "", true}, "Failed to run dfu. (timed out after 0.3 s) ()", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirmwareUpdateTool, QuittingKillsTheRunningToolAtOnceAndStartsNoOther)
{
    FakeFirmwareTool fake;
    fake.fakeChmod();
    fake.setBehaviour(Step::dfu, {0, "", true});
    std::atomic<bool> stop = false;
    // The full limits: only the stop flag can end the hung transfer soon.
    const FirmwareUpdateTool tool(fake.toolPath(), {}, Logger(QStringLiteral("UsbServiceUpdateFirmware-A1")), &stop);

    std::optional<UsbUpdateFirmwareResult> result;
    // update blocks, so it runs on a worker thread while this thread waits up to 20 s for the
    // third recorded call, the hung transfer.
    std::thread worker([&] { result = tool.update(package); });
    const QDeadlineTimer deadline(20s);
    while (fake.calls().size() < 3 && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(fake.calls().size(), 3) << "the transfer never started";
    const auto stopped = std::chrono::steady_clock::now();
    stop = true;
    worker.join();

    // With the default limits, ending within 5 s shows that the stop flag, not a time-out, killed
    // the transfer.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 5s);
    EXPECT_EQ(result, UsbUpdateFirmwareResult(UsbUpdateFirmwareFailure{
                          std::nullopt, "Failed to run dfu. (stopped: the app is quitting) ()"}));
    // With the flag still set, a new update fails at chmod at once and starts nothing, so the call
    // count stays at 3.
    EXPECT_EQ(tool.update(package), UsbUpdateFirmwareResult(UsbUpdateFirmwareFailure{
                                        std::nullopt, "Failed to chmod. (stopped: the app is quitting) ()"}));
    EXPECT_EQ(fake.calls().size(), 3);
}

TEST(FirmwareUpdateTool, AMissingToolCopyFailsAtChmodWithItsErrorOutput)
{
    FakeFirmwareTool fake;
    // Without fakeChmod the real chmod runs on a missing path and exits 1; its error output,
    // naming the path, becomes the details, and nothing is recorded.
    const FirmwareUpdateTool tool(fake.toolPath() + QStringLiteral("-missing"), {}, Logger(QStringLiteral("T")));

    const auto result = tool.update(package);

    const auto* failure = std::get_if<UsbUpdateFirmwareFailure>(&result);
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->errorMsg);
    const QString details = failure->errorDetails.value_or(QString());
    EXPECT_TRUE(details.startsWith("Failed to chmod. (1) (") && details.endsWith(")")) << details.toStdString();
    EXPECT_TRUE(details.contains("nrfutil-missing")) << details.toStdString();
    EXPECT_TRUE(fake.calls().isEmpty());
}

TEST(FirmwareUpdateTool, AToolThatCannotBeStartedRaises)
{
    QTemporaryDir notAProgram;
    // A directory as the tool path makes update throw instead of returning a failure result.
    const FirmwareUpdateTool tool(notAProgram.path(), {}, Logger(QStringLiteral("T")));

    EXPECT_THROW(tool.update(package), std::runtime_error);
}

TEST(FirmwareUpdateTool, ErrorOutputIsSplitIntoLinesAndJoinedWithLineFeeds)
{
    // Trailing line breaks are dropped, "\r\n" and a lone "\r" each end a line, and an empty line
    // between others is kept.
    const std::vector<std::pair<QByteArray, QString>> cases{
        {"", ""}, {"x", "x"}, {"x\n", "x"}, {"a\r\nb\rc\n", "a\nb\nc"}, {"a\n\nb\n", "a\n\nb"},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(FirmwareUpdateTool::errorOutput(input), expected);
    }
}
