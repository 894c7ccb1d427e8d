/*
 * Runs one single-byte command on a sensor and reads its answer. Each public call builds a
 * UsbCommand and a Run for runSession. runSession opens the device, claims the first interface of
 * the configuration at index 0, and wraps runCommand so that release and close happen on every
 * path. runCommand sends the byte and checks the ack, then reads a fixed answer or hands a
 * length-prefixed recording to readRecording, which streams it into a RecordingFileWriter and
 * checks its digest. All reads go through the sliced bulkTransferIn, which polls the stop flag.
 */
#include "services/custom/usb_command_session.h"

#include "features/common/utils/text_form.h"
#include "services/custom/recording_file_writer.h"
#include "services/custom/usb_access/brant_usb.h"
#include "services/custom/usb_access/usb_access_error.h"
#include "services/custom/usb_exception.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

// Per-session state passed down the chain; its pointers refer to download's parameters and stay
// null for every other command.
struct UsbCommandSession::Run {
    UsbSessionTimeouts timeouts;
    // Set for a download only.
    const QString* filePath = nullptr;
    const UsbDownloadOptions* download = nullptr;
    qint64 recordingLength = 0;
};

namespace
{

template <typename T> QString listText(const T& values)
{
    QStringList items;
    for (const auto value : values)
        items << QString::number(value);
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString bytesText(const QByteArray& bytes)
{
    QStringList items;
    for (const char byte : bytes)
        items << QString::number(quint8(byte));
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Returns the first endpoint of that direction, and any further one is never used; throws
// UsbException when there is none.
const UsbEndpoint& endpointOf(const UsbInterface& interface, quint8 direction)
{
    const auto found = std::find_if(interface.endpoints.cbegin(), interface.endpoints.cend(),
                                    [direction](const UsbEndpoint& e) { return e.direction == direction; });
    if (found == interface.endpoints.cend())
        throw UsbException(direction == UsbEndpoint::directionIn ? QStringLiteral("No IN endpoint on interface.")
                                                                 : QStringLiteral("No OUT endpoint on interface."));
    return *found;
}

// The first alternate setting of the first interface, because UsbConfiguration lists them in
// descriptor order.
const UsbInterface& firstInterface(const UsbConfiguration& configuration)
{
    if (configuration.interfaces.isEmpty())
        throw UsbException(QStringLiteral("No interface in configuration."));
    return configuration.interfaces.first();
}

} // namespace

// Trace c = 10, k = 4: q = 2 and r = 2, so the first two parts get 3, giving [3, 3, 2, 2]. The
// parts always sum to c, and the trailing parts are 0 when c < k.
QList<qint64> UsbCommandSession::split(qint64 c, int k)
{
    if (k < 1 || c < 0)
        throw std::invalid_argument("split: needs a count of at least 0 and at least one part");
    const qint64 q = c / k;
    const qint64 r = c % k;
    QList<qint64> parts;
    parts.reserve(k);
    for (int i = 0; i < k; ++i)
        parts.append(i < r ? q + 1 : q);
    return parts;
}

// Splits packets, not bytes. Trace n = 3145828, k = 4: that is 49153 packets with 36 bytes over.
// split gives [12289, 12288, 12288, 12288], times 64 is [786496, 786432, 786432, 786432], and the
// last part gets the 36 to become 786468, so the sum is n again.
QList<qint64> UsbCommandSession::splitMultiples(qint64 n, int k)
{
    QList<qint64> sizes = split(n / usbPacketSize, k);
    for (qint64& size : sizes)
        size *= usbPacketSize;
    sizes.last() += n % usbPacketSize;
    return sizes;
}

// Bytes 00 10 00 64 give 1048676; a first byte of 0x80 or more gives a negative value, so FF FF FF
// FF gives -1.
qint32 UsbCommandSession::int32FromBytes(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        throw UsbException(QStringLiteral("Failed to get dataSize: got %1 bytes.").arg(bytes.size()));
    const quint32 value = (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) |
                          (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]));
    return qint32(value);
}

QByteArray UsbCommandSession::connectDeviceAndRunCommand(const UsbDeviceLocation& location, const UsbCommand& command,
                                                         const Logger& logger, const UsbSessionTimeouts& timeouts)
{
    // Only a length-prefixed answer is refused here, because its reader needs the file and options
    // that only download supplies; a command without an answer may carry any length.
    if (command.answerExpected && command.answerLength < 0)
        throw std::invalid_argument("A recording is read with download()");
    Run run{.timeouts = timeouts};
    return runSession(location, command, logger, run);
}

qint64 UsbCommandSession::download(const UsbDeviceLocation& location, const QString& filePath,
                                   const UsbDownloadOptions& options, const Logger& logger)
{
    Run run{.timeouts = options.timeouts, .filePath = &filePath, .download = &options};
    const UsbCommand command{
        .commandByte = syncCmd, .answerExpected = true, .answerLength = UsbCommand::lengthPrefixedAnswer};
    runSession(location, command, logger, run);
    return run.recordingLength;
}

QByteArray UsbCommandSession::readFirmwareVersion(const UsbDeviceLocation& location, const Logger& logger,
                                                  const UsbSessionTimeouts& timeouts)
{
    // isFirmwareVersionCmd makes runCommand read and drop two further 8-byte answers after this
    // one.
    return connectDeviceAndRunCommand(
        location, {.commandByte = firmwareVersionCmd, .answerLength = 8, .isFirmwareVersionCmd = true}, logger,
        timeouts);
}

void UsbCommandSession::erase(const UsbDeviceLocation& location, const Logger& logger,
                              const UsbSessionTimeouts& timeouts)
{
    // The ack is the whole answer and is dropped here, so success shows only as the absence of an
    // exception.
    connectDeviceAndRunCommand(location, {.commandByte = eraseCmd, .answerLength = 0}, logger, timeouts);
}

void UsbCommandSession::enterFirmwareUpdateMode(const UsbDeviceLocation& location, const Logger& logger,
                                                const std::atomic<bool>* stop)
{
    // No answer is read, so only the sent count is checked; the time-outs keep their defaults
    // apart from stop.
    connectDeviceAndRunCommand(location, {.commandByte = updateFirmwareCmd, .answerExpected = false}, logger,
                               {.stop = stop});
}

QByteArray UsbCommandSession::runSession(const UsbDeviceLocation& location, const UsbCommand& command,
                                         const Logger& logger, Run& run)
{
    // A failed open throws before the Closer exists, so only a device that was opened is ever
    // closed.
    const bool open =
        BrantUsb::openDeviceAlt(location.vendorId, location.productId, location.busNumber, location.identifier);
    logger.fine(QStringLiteral("Open device: ") + TextForm::of(open));
    if (!open)
        throw UsbException(QStringLiteral("Failed to open device."));

    // From here on the device is closed on every path.
    struct Closer {
        // Destroyed when runSession returns or unwinds, which is after the release calls below, so
        // the interface is released before the device closes.
        ~Closer() { BrantUsb::closeDevice(); }
    } closer;

    const UsbConfiguration configuration = BrantUsb::getConfiguration(0);
    logger.fine(QStringLiteral("Configuration: ") + configuration.toString());
    const UsbInterface& interface = firstInterface(configuration);
    const bool claimed = BrantUsb::claimInterface(interface);
    logger.fine(QStringLiteral("Claim interface: ") + TextForm::of(claimed));
    if (!claimed)
        throw UsbException(QStringLiteral("Failed to claim interface."));

    // A failed release is only logged; the caller still gets the answer, or the error that is
    // already in flight.
    const auto release = [&] {
        const bool released = BrantUsb::releaseInterface(interface);
        logger.fine(QStringLiteral("Release interface: ") + TextForm::of(released));
    };
    QByteArray answer;
    try {
        answer = runCommand(configuration, command, logger, run);
    } catch (...) {
        release();
        throw;
    }
    release();
    return answer;
}

QByteArray UsbCommandSession::runCommand(const UsbConfiguration& configuration, const UsbCommand& command,
                                         const Logger& logger, Run& run)
{
    // If stop is set before this point, the command byte never goes out.
    throwIfStopped(run);
    logger.fine(QStringLiteral("Running command: ") + QString::number(command.commandByte));
    const UsbInterface& interface = firstInterface(configuration);
    const UsbEndpoint& out = endpointOf(interface, UsbEndpoint::directionOut);
    const UsbEndpoint& in = endpointOf(interface, UsbEndpoint::directionIn);

    // A failed send is only logged when an answer is expected: the ack then fails on its own
    // time-out. Without an answer the send is all there is to tell whether the command arrived.
    const int sent = BrantUsb::bulkTransferOut(out, QByteArray(1, char(command.commandByte)));
    logger.fine(QStringLiteral("bulkTransferOut ") + QString::number(sent));
    if (!command.answerExpected) {
        if (sent != 1)
            throw UsbException(QStringLiteral("Failed to send command."));
        return {};
    }

    const QByteArray ack = bulkTransferIn(in, 1, run.timeouts.answerMs, run);
    logger.fine(QStringLiteral("ack: ") + bytesText(ack));
    // The isEmpty test keeps an empty read from indexing ack[0] out of range.
    if (ack.isEmpty() || quint8(ack[0]) != ackByte)
        throw UsbException(QStringLiteral("Failed to get ack."));

    if (command.answerLength > 0) {
        // The answer may be shorter than answerLength: the read cuts it to the count received, and
        // no length check follows.
        const QByteArray answer = bulkTransferIn(in, command.answerLength, run.timeouts.answerMs, run);
        if (command.isFirmwareVersionCmd) {
            // The sensor sends two more 8-byte answers; left unread they would be taken as the
            // ack of the next command.
            bulkTransferIn(in, 8, run.timeouts.answerMs, run);
            bulkTransferIn(in, 8, run.timeouts.answerMs, run);
        }
        return answer;
    }
    if (command.answerLength == 0)
        return ack;

    // Only a negative answerLength gets this far; without download options there is no file, so
    // the command fails before the length field is read.
    if (!run.download)
        throw std::invalid_argument("A recording is read with download()");
    run.recordingLength = readRecording(in, logger, run);
    return {};
}

qint64 UsbCommandSession::readRecording(const UsbEndpoint& in, const Logger& logger, Run& run)
{
    const UsbDownloadOptions& options = *run.download;
    const qint32 dataSize = int32FromBytes(bulkTransferIn(in, 4, run.timeouts.answerMs, run));
    logger.fine(QStringLiteral("dataSize: ") + QString::number(dataSize));
    // An empty recording still sends a digest; it is read and dropped without a check, and no
    // writer is ever made.
    if (dataSize == 0) {
        bulkTransferIn(in, digestLength, run.timeouts.answerMs, run);
        return 0;
    }
    if (dataSize < 0)
        throw UsbException(QStringLiteral("Got negative dataSize: ") + QString::number(dataSize));
    if (dataSize > options.maxRecordingBytes)
        throw UsbException(QStringLiteral("Got too large dataSize: ") + QString::number(dataSize));
    if (options.progress)
        options.progress(0, dataSize);

    // Parts of up to 1 MiB are hashed and written as they arrive; one buffer serves every part.
    RecordingFileWriter writer(*run.filePath);
    // Below readChunkSize the recording is one read; from there up it takes dataSize /
    // readChunkSize + 1 parts. For example, exactly 1048576 bytes gives k = 2 and two parts of
    // 524288.
    QList<qint64> sizes{dataSize};
    if (dataSize >= readChunkSize) {
        const int k = int(dataSize / readChunkSize) + 1;
        logger.fine(QStringLiteral("Splitting reading data into %1 reads").arg(k));
        sizes = splitMultiples(dataSize, k);
        logger.fine(QStringLiteral("The split chunks: ") + listText(sizes));
    }
    // Uses max_element rather than the first part, because the last part carries the leftover
    // bytes and can be the largest: 524312 against 524288 for 1048600 bytes.
    std::vector<char> buffer(size_t(*std::max_element(sizes.cbegin(), sizes.cend())));
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (sizes.size() > 1)
            logger.fine(QStringLiteral("Read chunk %1 of size %2").arg(i).arg(sizes[i]));
        // Each part gets its own recordingMs; a short count is appended as it is, so the writer
        // may hold less than the parts add up to.
        const int count = bulkTransferIn(in, buffer.data(), int(sizes[i]), run.timeouts.recordingMs, run);
        writer.append(buffer.data(), count);
        if (options.progress)
            options.progress(writer.size(), dataSize);
    }
    if (sizes.size() > 1)
        logger.fine(QStringLiteral("Successfully read %1 bytes").arg(dataSize));

    const QByteArray received = bulkTransferIn(in, digestLength, run.timeouts.answerMs, run);
    logger.fine(QStringLiteral("Checksum: ") + bytesText(received));
    const QByteArray computed = writer.digest();
    logger.info(QStringLiteral("Expected checksum: ") + bytesText(received) + QStringLiteral(" vs ") +
                bytesText(computed));
    if (received != computed)
        throw UsbException(QStringLiteral("Checksums do not match."));
    logger.fine(QStringLiteral("Checksums match!!!!"));

    // A recording finished while the app quits is not put in place: nothing could record it.
    throwIfStopped(run);
    writer.commit();
    return dataSize;
}

QByteArray UsbCommandSession::bulkTransferIn(const UsbEndpoint& in, int length, int timeoutMs, const Run& run)
{
    if (length < 0)
        throw std::invalid_argument("bulkTransferIn: negative length");
    QByteArray data(length, Qt::Uninitialized);
    // Cut to the count actually read, so a short read leaves no uninitialized bytes at the end.
    data.truncate(bulkTransferIn(in, data.data(), length, timeoutMs, run));
    return data;
}

// With timeoutMs = 1100 the slices are 250, 250, 250, 250 and 100. If a slice times out after 10
// of 64 bytes, the next slice asks for 54 bytes at data + 10.
int UsbCommandSession::bulkTransferIn(const UsbEndpoint& in, char* data, int length, int timeoutMs, const Run& run)
{
    // One read of `timeoutMs` as a series of short ones, so that the stop flag is seen soon; a
    // slice that times out keeps what it read and the next asks for the rest; one that carried
    // every byte asked for ends the read.
    int received = 0;
    int left = timeoutMs;
    for (;;) {
        throwIfStopped(run);
        const int slice = std::min(left, stopCheckMs);
        try {
            // The first slice that does not throw ends the read, even when it carried fewer bytes
            // than were left.
            return received + BrantUsb::bulkTransferIn(in, data + received, length - received, slice);
        } catch (const UsbAccessError& e) {
            const std::optional<int> carried = e.transferredBeforeTimeout();
            // An error with no carried count is not a time-out, so it ends the read at once.
            if (!carried)
                throw;
            // Clamped so that a reported count can neither push received past length nor move it
            // backwards.
            received += std::clamp(*carried, 0, length - received);
            if (received == length)
                return received;
            left -= slice;
            // The rethrown error holds only its own slice's count, not the total in received.
            if (left <= 0)
                throw;
        }
    }
}

void UsbCommandSession::throwIfStopped(const Run& run)
{
    if (run.timeouts.stop && run.timeouts.stop->load())
        throw UsbException(QStringLiteral("Stopped: the app is quitting."));
}
