// The sensor protocol: the command workers' sessions (sync, erase, firmware version) reading the
// answers of a sensor whose every bulk read comes from the input. The workers catch everything
// and turn it into their results, so what ends this target is a memory or undefined-behaviour
// fault, or a broken promise of the download: a failed sync leaves no file behind.
// Input: a command byte (sync, erase, firmware version), a shape byte (bits: open fails, claim
// fails, no interface, no IN endpoint, no OUT endpoint, send fails), then one
// [outcome byte][u16 count][bytes] per bulk read; the outcome is a completed read, a time-out
// that moved the bytes, or a failed transfer. Past the end of the input every read fails.
#include "fuzz_support.h"
#include "services/custom/usb_access/brant_usb_platform.h"
#include "services/custom/usb_access/usb_access_error.h"
#include "services/custom/usb_command_workers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace
{

enum Shape : quint8 {
    failOpen = 1,
    failClaim = 2,
    noInterface = 4,
    noIn = 8,
    noOut = 16,
    failSend = 32,
};

class ScriptedSensor final : public BrantUsbPlatform
{
public:
    ScriptedSensor(Fuzz::Bytes& script, quint8 shape) : script_(script), shape_(shape) {}

    bool init() override { return true; }
    QList<UsbDeviceDescription> getDevicesWithDescription(quint16, quint16) override { return {}; }
    bool openDeviceAlt(quint16, quint16, quint8, const QString&) override { return !(shape_ & failOpen); }
    UsbConfiguration getConfiguration(quint8) override
    {
        if (shape_ & noInterface)
            return UsbConfiguration{.id = 1};
        UsbInterface interface;
        if (!(shape_ & noOut))
            interface.endpoints.append(UsbEndpoint{.endpointNumber = 1, .direction = UsbEndpoint::directionOut});
        if (!(shape_ & noIn))
            interface.endpoints.append(UsbEndpoint{.endpointNumber = 1, .direction = UsbEndpoint::directionIn});
        return UsbConfiguration{.id = 1, .interfaces = {interface}};
    }
    bool claimInterface(const UsbInterface&) override { return !(shape_ & failClaim); }
    bool releaseInterface(const UsbInterface&) override { return true; }
    int bulkTransferIn(const UsbEndpoint&, char* data, int length, int) override
    {
        if (script_.atEnd()) // the sensor is gone: the read fails at once
            throw UsbAccessError(QStringLiteral("bulkTransferIn error: LIBUSB_ERROR_NO_DEVICE"));
        const quint8 outcome = script_.byte();
        const QByteArrayView bytes = script_.take(script_.u16());
        const int count = int(std::min<qsizetype>(bytes.size(), std::max(length, 0)));
        if (count > 0)
            std::memcpy(data, bytes.data(), size_t(count));
        switch (outcome % 3) {
        case 0:
            return count;
        case 1:
            throw UsbAccessError(QStringLiteral("bulkTransferIn error: LIBUSB_ERROR_TIMEOUT"), count);
        default:
            throw UsbAccessError(QStringLiteral("bulkTransferIn error: LIBUSB_ERROR_IO"));
        }
    }
    int bulkTransferOut(const UsbEndpoint&, const QByteArray& data) override
    {
        return shape_ & failSend ? -1 : int(data.size());
    }
    void closeDevice() override {}

private:
    Fuzz::Bytes& script_;
    quint8 shape_;
};

QTemporaryDir* folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    LogHub::setRootLevel(LogHub::levelAll);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Bytes input(data, size);
    const quint8 command = input.byte();
    const quint8 shape = input.byte();
    const auto registerUsb = [&] {
        BrantUsbPlatform::registerInstance(std::make_unique<ScriptedSensor>(input, shape));
    };
    const UsbDeviceDescription sensor{
        .device = {.identifier = QStringLiteral("7"), .vendorId = 0x1915, .productId = 0x5203, .busNumber = 1},
        .product = QStringLiteral("Tavrick_A1B2")};

    switch (command % 3) {
    case 0: {
        const QString path = folder->filePath(QStringLiteral("recording.asi"));
        QFile::remove(path);
        const UsbSyncResult result = UsbCommandWorkers::sync(sensor, path, registerUsb, nullptr);
        if (std::holds_alternative<UsbSyncFailure>(result) && !QDir(folder->path()).isEmpty())
            __builtin_trap(); // a failed download left a file behind
        break;
    }
    case 1:
        UsbCommandWorkers::erase(sensor, registerUsb, nullptr);
        break;
    default:
        UsbCommandWorkers::firmwareVersion(sensor, registerUsb, nullptr);
        break;
    }
    BrantUsbPlatform::registerInstance(nullptr);
    return 0;
}
