#pragma once

#include "services/custom/usb_access/usb_configuration.h"
#include "services/custom/usb_command.h"
#include "services/custom/usb_device_location.h"
#include "services/generic/logger.h"
#include "start/build_settings.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>

class RecordingFileWriter;

// Time-outs of a session's reads, and the flag that ends a session early.
struct UsbSessionTimeouts {
    int answerMs = 15000;    // ack, fixed answers, length field, digest
    int recordingMs = 30000; // each part of a recording
    // Once set (the app is quitting), no command is sent, no recording is put in place and a
    // waiting read ends within one slice; the session then throws UsbException.
    const std::atomic<bool>* stop = nullptr;
    bool operator==(const UsbSessionTimeouts&) const = default;
};

struct UsbDownloadOptions {
    // (bytes received so far, bytes announced)
    using Progress = std::function<void(qint64 receivedBytes, qint64 expectedBytes)>;

    // A larger announced length fails before anything is read or written.
    qint64 maxRecordingBytes = BuildSettings::maxRecordingBytes();
    UsbSessionTimeouts timeouts = {};
    Progress progress = {};
};

// Runs one command on one sensor: open it, take its first configuration, claim its first
// interface, send the one-byte command, read and check the answer, release and close, on every
// path. Runs synchronously on the calling thread (a command worker) with the thread's registered
// USB access layer. Protocol failures throw UsbException; failed transfers throw UsbAccessError.
// A command without an answer whose byte did not go out throws UsbException.
class UsbCommandSession final
{
public:
    static constexpr quint16 sensorVendorId = 0x1915;
    static constexpr quint16 sensorProductId = 0x5203;
    static constexpr quint8 ackByte = 0x0A;
    static constexpr quint8 syncCmd = 0x31;
    static constexpr quint8 eraseCmd = 0x41;
    static constexpr quint8 firmwareVersionCmd = 0x13;
    static constexpr quint8 updateFirmwareCmd = 0x12;
    static constexpr qint64 readChunkSize = 1048576;
    static constexpr qint64 usbPacketSize = 64;
    static constexpr int digestLength = 32;
    // The longest a read waits before the stop flag is looked at again.
    static constexpr int stopCheckMs = 250;

    UsbCommandSession() = delete;

    // Runs a command without a recording: the answer bytes (the ack when the ack is the whole
    // answer, empty when no answer is expected).
    static QByteArray connectDeviceAndRunCommand(const UsbDeviceLocation& location, const UsbCommand& command,
                                                 const Logger& logger, const UsbSessionTimeouts& timeouts = {});
    // Downloads the recording into `filePath` (created or replaced only when the recording has
    // at least one byte and its digest matched; file and directory flushed to the disk) and
    // returns its length. The sensor keeps the recording: erasing it is a command of its own.
    static qint64 download(const UsbDeviceLocation& location, const QString& filePath,
                           const UsbDownloadOptions& options, const Logger& logger);

    // Convenience runs of the sensor's commands.
    static QByteArray readFirmwareVersion(const UsbDeviceLocation& location, const Logger& logger,
                                          const UsbSessionTimeouts& timeouts = {});
    static void erase(const UsbDeviceLocation& location, const Logger& logger, const UsbSessionTimeouts& timeouts = {});
    static void enterFirmwareUpdateMode(const UsbDeviceLocation& location, const Logger& logger,
                                        const std::atomic<bool>* stop = nullptr);

    // The sizes of k reads of n bytes: whole 64-byte packets, the larger parts first, the
    // remainder of n mod 64 added to the last. n = 1048600, k = 2 -> [524288, 524312].
    static QList<qint64> splitMultiples(qint64 n, int k);
    // c in k parts, the larger first: c = 7, k = 3 -> [3, 2, 2].
    static QList<qint64> split(qint64 c, int k);
    // The big-endian signed 32-bit number in the first 4 bytes; throws UsbException when shorter.
    static qint32 int32FromBytes(const QByteArray& bytes);

private:
    struct Run;
    static QByteArray runSession(const UsbDeviceLocation& location, const UsbCommand& command, const Logger& logger,
                                 Run& run);
    static QByteArray runCommand(const UsbConfiguration& configuration, const UsbCommand& command, const Logger& logger,
                                 Run& run);
    static qint64 readRecording(const UsbEndpoint& in, const Logger& logger, Run& run);
    static QByteArray bulkTransferIn(const UsbEndpoint& in, int length, int timeoutMs, const Run& run);
    static int bulkTransferIn(const UsbEndpoint& in, char* data, int length, int timeoutMs, const Run& run);
    static void throwIfStopped(const Run& run);
};
