/*
 * Checks that UsbCommandSession::readFirmwareVersion, which reads an answer in time slices, keeps
 * the bytes a timed-out slice moved and stops once the whole answer has arrived.
 * ScriptedUsbPlatform is registered as the BrantUsbPlatform instance. It answers each IN transfer
 * from the next InScript entry and logs the length asked for. Each SliceCase sets how many slices
 * the answer time allows and how the 8-byte version is split between transfers. The test then
 * compares the result, or the thrown UsbAccessError, and the logged lengths.
 */
#include "services/custom/usb_access/brant_usb_platform.h"
#include "services/custom/usb_access/usb_access_error.h"
#include "services/custom/usb_command_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

// What the scripted IN transfers answer, and the length each of them was asked for.
struct InScript {
    // One IN transfer's outcome: with timesOut the bytes are still copied and then the transfer
    // throws, like a timed-out transfer that moved some data.
    struct Answer {
        QByteArray bytes;
        bool timesOut = false; // the transfer times out after moving `bytes`
    };
    // Consumed front first, one entry per IN transfer; once it is empty, every further transfer
    // times out with no data.
    QList<Answer> answers;
    // Filled in call order, so the expected list shows both how many reads happened and how much
    // each one still needed.
    QList<int> askedLengths;
};

// A USB access layer with one device that takes every command and answers IN transfers from an
// InScript; an unscripted transfer times out without data.
class ScriptedUsbPlatform final : public BrantUsbPlatform
{
public:
    // Holds a reference only, so the test can read askedLengths from the same script after the
    // read.
    explicit ScriptedUsbPlatform(InScript& script) : script_(script) {}

    bool init() override { return true; }
    QList<UsbDeviceDescription> getDevicesWithDescription(quint16, quint16) override { return {}; }
    bool openDeviceAlt(quint16, quint16, quint8, const QString&) override { return true; }
    UsbConfiguration getConfiguration(quint8) override
    {
        // One OUT and one IN endpoint, both numbered 1, in a single interface, giving the session
        // a pipe in each direction.
        const QList<UsbEndpoint> endpoints{{1, UsbEndpoint::directionOut}, {1, UsbEndpoint::directionIn}};
        return UsbConfiguration{.id = 1, .interfaces = {UsbInterface{.endpoints = endpoints}}};
    }
    bool claimInterface(const UsbInterface&) override { return true; }
    bool releaseInterface(const UsbInterface&) override { return true; }
    // Copies at most `length` bytes of the next answer into `data`. For example, a 3-byte
    // timed-out answer to an 8-byte request copies 3 bytes and throws with count 3, so the caller
    // learns what arrived before the timeout.
    int bulkTransferIn(const UsbEndpoint&, char* data, int length, int) override
    {
        script_.askedLengths << length;
        const InScript::Answer answer =
            script_.answers.isEmpty() ? InScript::Answer{{}, true} : script_.answers.takeFirst();
        // Bytes beyond the asked length are dropped and never written past `data`.
        const int count = std::min(length, int(answer.bytes.size()));
        std::memcpy(data, answer.bytes.constData(), size_t(count));
        if (answer.timesOut)
            throw UsbAccessError(QStringLiteral("bulkTransferIn error: LIBUSB_ERROR_TIMEOUT"), count);
        return count;
    }
    // Every command is taken whole, so only the IN transfers shape the outcome.
    int bulkTransferOut(const UsbEndpoint&, const QByteArray& data) override { return int(data.size()); }
    void closeDevice() override {}

private:
    InScript& script_;
};

// The single byte the session reads first, answered to a 1-byte request.
const QByteArray ack(1, char(UsbCommandSession::ackByte));
// The answer readFirmwareVersion must return unchanged, whether it came in one transfer or was
// split.
const QByteArray version = QByteArray::fromHex("0010020000000000");
// Answers the two further 8-byte reads that follow the version in each passing case's
// askedLengths.
const QByteArray extra(8, '\0');

struct SliceCase {
    const char* name;
    int answerMs; // one slice per UsbCommandSession::stopCheckMs
    QList<InScript::Answer> versionAnswer;
    QList<int> askedLengths;
    bool fails;
};

void PrintTo(const SliceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadSlices : public ::testing::TestWithParam<SliceCase>
{
protected:
    // Clears the registered platform, which refers to a script that lives only in the test body.
    ~ReadSlices() override { BrantUsbPlatform::registerInstance(nullptr); }
};

TEST_P(ReadSlices, ATimedOutSliceKeepsItsBytesAndEndsTheReadOnceAllArrived)
{
    const SliceCase& c = GetParam();
    InScript script;
    // The queue order is the order of reads: the acknowledge byte, the version transfer or
    // transfers, then the two extra reads. A failing case stops early and leaves the later answers
    // unused.
    script.answers << InScript::Answer{ack} << c.versionAnswer << InScript::Answer{extra} << InScript::Answer{extra};
    BrantUsbPlatform::registerInstance(std::make_unique<ScriptedUsbPlatform>(script));
    // Only the answer time is set, so it alone decides how many stopCheckMs slices one read may
    // span.
    const UsbSessionTimeouts timeouts{.answerMs = c.answerMs};
    const auto read = [&] {
        return UsbCommandSession::readFirmwareVersion({0x1915, 0x5203, 1, QStringLiteral("7")},
                                                      Logger(QStringLiteral("UsbServiceFirmwareVersion-A1B2")),
                                                      timeouts);
    };

    if (c.fails) {
        EXPECT_THROW(read(), UsbAccessError);
    } else {
        EXPECT_EQ(read(), version);
    }
    // Checked after either outcome, so a read that retried too often or asked for the wrong
    // remainder also fails.
    EXPECT_EQ(script.askedLengths, c.askedLengths);
}

constexpr int twoSlices = 2 * UsbCommandSession::stopCheckMs;
constexpr int oneSlice = UsbCommandSession::stopCheckMs;

// In PartInASliceThatTimedOutTheRestInTheNext, 3 of the 8 bytes come with a timeout, so the next
// slice asks for 8 - 3 = 5 and gets the rest. With oneSlice, the same first transfer leaves no
// slice for the rest, so the read stops after {1, 8} and throws. Each case name becomes the test
// name.
INSTANTIATE_TEST_SUITE_P(
    UsbCommandSession, ReadSlices,
    ::testing::Values(SliceCase{"EveryByteInOneSlice", twoSlices, {{version}}, {1, 8, 8, 8}, false},
                      SliceCase{"EveryByteInASliceThatTimedOut", twoSlices, {{version, true}}, {1, 8, 8, 8}, false},
                      SliceCase{
                          "EveryByteInTheLastSliceThatTimedOut", oneSlice, {{version, true}}, {1, 8, 8, 8}, false},
                      SliceCase{"PartInASliceThatTimedOutTheRestInTheNext",
                                twoSlices,
                                {{version.left(3), true}, {version.mid(3)}},
                                {1, 8, 5, 8, 8},
                                false},
                      SliceCase{"PartInTheLastSliceThatTimedOut", oneSlice, {{version.left(3), true}}, {1, 8}, true}),
    [](const ::testing::TestParamInfo<SliceCase>& info) { return std::string(info.param.name); });

} // namespace
