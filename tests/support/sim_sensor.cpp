/*
 * Simulates a USB sensor for host code under test by answering usbdevfs ioctls on a umockdev
 * testbed device. The constructor registers descriptors built from the setup and sends each ioctl
 * to State under its mutex. Bytes from OUT bulk transfers are read as one-byte commands that queue
 * answer segments; IN URBs wait in a queue until serve() can fill them from the front segment;
 * finished URBs are kept per client until reaped. Fault settings can stall, unplug, corrupt or
 * misannounce answers, and the getters report commands, request sizes, opens and erases for
 * assertions.
 */
#include <umockdev.h>

#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>

#include "support/sim_sensor.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace
{

constexpr quint8 ackByte = 0x0A;
// Sent in place of ackByte when faults.wrongAck is set.
constexpr quint8 wrongAckByte = 0x0B;
constexpr qint64 patternLength = 1000003; // prime, so no part size lines up with it

// Built once on first use as a function-local static; an xorshift generator gives each byte the
// top byte of its 32-bit state, so the pattern is the same in every run.
const QByteArray& pattern()
{
    static const QByteArray bytes = [] {
        QByteArray b(patternLength, Qt::Uninitialized);
        quint32 x = 0x9E3779B9u;
        for (qint64 i = 0; i < patternLength; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b[i] = char(x >> 24);
        }
        return b;
    }();
    return bytes;
}

// Copies the pattern as if it repeated endlessly, so stream byte k is pattern byte k %
// patternLength; for example, offset 1000000 with length 10 copies 3 bytes up to the pattern's
// end, then 7 from its start.
void copyPattern(char* target, qint64 offset, qint64 length)
{
    const QByteArray& p = pattern();
    while (length > 0) {
        const qint64 start = offset % patternLength;
        const qint64 n = std::min(length, patternLength - start);
        std::memcpy(target, p.constData() + start, size_t(n));
        target += n;
        offset += n;
        length -= n;
    }
}

// Bytes the sensor has queued for the host. A transfer takes bytes from the front segment only:
// the end of a segment is a short packet, which ends the transfer.
struct Segment {
    QByteArray bytes;
    qint64 generatedLength = -1; // >= 0: a generated recording, produced as read
    qint64 position = 0;

    // A generated segment keeps `bytes` empty, and its position is also its pattern offset, so a
    // generated recording always starts at pattern byte 0.
    qint64 remaining() const { return (generatedLength >= 0 ? generatedLength : bytes.size()) - position; }
    // The caller must not ask for more than remaining(); serve() limits n to it.
    void read(char* target, qint64 n)
    {
        if (generatedLength >= 0)
            copyPattern(target, position, n);
        else
            std::memcpy(target, bytes.constData() + position, size_t(n));
        position += n;
    }
};

// One submitted URB as the simulator holds it, with the ioctl data references it owns until it is
// reaped or its client is dropped.
struct Urb {
    UMockdevIoctlClient* client = nullptr;
    UMockdevIoctlData* data = nullptr;   // the usbdevfs_urb
    UMockdevIoctlData* buffer = nullptr; // its buffer, null when empty
    qint64 length = 0;
    bool continuation = false; // continues the transfer of the URB before it
    // Cleared when the URB carries USBDEVFS_URB_SHORT_NOT_OK; serve() waits for a URB with this
    // set before it answers a transfer.
    bool lastOfTransfer = true;
};

QString hexOf(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Little-endian, the byte order of USB descriptor fields.
void appendLe16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

} // namespace

// State shared by the ioctl handler and the public methods; each entry point locks mutex before it
// touches the rest.
struct SimSensor::State {
    std::mutex mutex;
    SimUsbDeviceSetup setup;
    UMockdevIoctlBase* handler = nullptr;

    QByteArray recording;
    // -1 means the recording is the explicit bytes in `recording`; 0 or more means a generated
    // pattern of that length.
    qint64 generatedLength = -1;
    // SHA-256 of whichever recording is set, sent after the data when the recording is read.
    QByteArray digest;
    bool hasRecording = false;
    // Reported by the version command until setFirmwareVersion changes it.
    quint8 version[3] = {0x00, 0x16, 0x01};
    SimSensorFaults faults;
    std::function<void(quint8)> commandObserver;

    // Answer segments in the order the commands queued them; serve() drains them from the front.
    std::deque<Segment> answers;
    // IN URBs submitted but not yet filled, across all clients, in submission order.
    std::deque<Urb> waitingIn;
    // Completed or failed URBs of each client, waiting for REAPURB in completion order.
    QHash<UMockdevIoctlClient*, std::deque<Urb>> completed;
    // Maps each claimed interface number to the client that claimed it.
    QHash<unsigned int, UMockdevIoctlClient*> claims;
    // Total IN bytes delivered, compared against the stall and unplug thresholds.
    qint64 sentIn = 0;
    bool unplugged = false;

    // Every OUT byte in arrival order, unknown ones included.
    QList<quint8> commands;
    // The length of each IN request as the sensor sees it, with continuation URBs added into the
    // entry before them.
    QList<qint64> inSizes;
    int opens = 0;
    QList<UMockdevIoctlClient*> clients; // open handles
    int erases = 0;
    bool updateMode = false;

    QByteArray stringDescriptor(quint8 index) const;
    qint64 recordingLength() const { return generatedLength >= 0 ? generatedLength : recording.size(); }

    void complete(const Urb& urb, int status, qint64 actualLength, const char* bytes = nullptr);
    void serve();
    void unplug();
    void command(quint8 byte);
    void dropClient(UMockdevIoctlClient* client);
    void handle(UMockdevIoctlClient* client);
    void submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg);

    static gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self);
    static void onConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self);
    void sweepClosedClients();
};

// Indexes 1 to 3 give the manufacturer, product and serial-number strings as UTF-16LE after a
// length byte and a type byte; any other index, or a string that is not set, gives an empty array,
// which submit() turns into a stall. For a product "S1" the result has 6 bytes: 6, 3, then 'S', 0,
// '1', 0.
QByteArray SimSensor::State::stringDescriptor(quint8 index) const
{
    QByteArray d;
    if (index == 0) {
        d = QByteArray::fromHex("04030904"); // US English only
        return d;
    }
    const std::optional<QString>* text = index == 1   ? &setup.manufacturer
                                         : index == 2 ? &setup.product
                                         : index == 3 ? &setup.serialNumber
                                                      : nullptr;
    if (!text || !*text)
        return {};
    d.append(char(2 + 2 * (*text)->size()));
    d.append(char(0x03));
    for (const QChar c : **text)
        appendLe16(d, c.unicode());
    return d;
}

// Writes the payload into the URB's buffer, then sets its status and actual_length fields, and
// queues it for its client to reap; the URB's data references move with it into `completed`. A
// negative status is an errno code, as usbdevfs reports it.
void SimSensor::State::complete(const Urb& urb, int status, qint64 actualLength, const char* bytes)
{
    if (bytes && urb.buffer && actualLength > 0)
        umockdev_ioctl_data_update(urb.buffer, 0, reinterpret_cast<guint8*>(const_cast<char*>(bytes)),
                                   gint(actualLength));
    int values[2] = {status, int(actualLength)};
    umockdev_ioctl_data_update(urb.data, offsetof(usbdevfs_urb, status), reinterpret_cast<guint8*>(&values[0]),
                               sizeof(int));
    umockdev_ioctl_data_update(urb.data, offsetof(usbdevfs_urb, actual_length), reinterpret_cast<guint8*>(&values[1]),
                               sizeof(int));
    completed[urb.client].push_back(urb);
}

void SimSensor::State::unplug()
{
    // From here on serve() delivers nothing more, and every ioctl except reap, discard and
    // capability queries fails with ENODEV.
    unplugged = true;
    while (!waitingIn.empty()) {
        complete(waitingIn.front(), -ESHUTDOWN, 0);
        waitingIn.pop_front();
    }
}

// Fills waiting IN URBs one at a time from the front while a whole transfer is queued, the device
// is plugged and no fault threshold is reached. Each URB takes at most the rest of the front
// segment: with a 1-byte ack segment queued, a 64-byte URB gets 1 byte and ends short. A segment
// that ends exactly at a URB's end gives no short packet, so the same transfer's next URB reads on
// from the following segment.
void SimSensor::State::serve()
{
    // Answers go out once a whole transfer is queued, so that its URBs share one fate.
    const auto frontTransferQueued = [this] {
        // True once a URB marked last of its transfer is found before any URB that starts a new
        // transfer; false if the queue ends first.
        for (auto it = waitingIn.cbegin(); it != waitingIn.cend(); ++it) {
            if (it != waitingIn.cbegin() && !it->continuation)
                return false;
            if (it->lastOfTransfer)
                return true;
        }
        return false;
    };
    QByteArray chunk;
    while (!waitingIn.empty() && !unplugged && frontTransferQueued()) {
        // Thresholds are checked only between URBs, so delivery can overshoot by up to one URB:
        // with stallAfterBytes 100 and 64-byte URBs, 128 bytes go out before the stall.
        if (faults.unplugAfterBytes && sentIn >= *faults.unplugAfterBytes) {
            unplug();
            return;
        }
        // A stall leaves the URBs waiting, so the host sees no completion until it discards them.
        if (faults.stallAfterBytes && sentIn >= *faults.stallAfterBytes)
            return;
        // Used-up segments are dropped first; with none left, the URBs wait for the answers of a
        // later command.
        while (!answers.empty() && answers.front().remaining() == 0)
            answers.pop_front();
        if (answers.empty())
            return;
        const Urb urb = waitingIn.front();
        waitingIn.pop_front();
        Segment& segment = answers.front();
        const qint64 n = std::min(urb.length, segment.remaining());
        chunk.resize(n);
        segment.read(chunk.data(), n);
        sentIn += n;
        complete(urb, 0, n, chunk.constData());
        // Only the continuation URBs of the same client are failed; the first URB that is not a
        // continuation starts the next transfer.
        if (n < urb.length) {
            // A short packet ends the transfer: its remaining URBs get no data.
            while (!waitingIn.empty() && waitingIn.front().continuation && waitingIn.front().client == urb.client) {
                complete(waitingIn.front(), -EREMOTEIO, 0);
                waitingIn.pop_front();
            }
        }
    }
}

// Handles one OUT byte: it notifies the observer, records the byte, then queues the answers the
// byte calls for. Bytes 0x13 and 0x31 queue an ack followed by further segments, 0x41 queues an
// ack and erases the recording, 0x12 only switches to update mode, and any other byte is recorded
// and ignored.
void SimSensor::State::command(quint8 byte)
{
    // The observer runs while the state mutex is held, so calling any locking SimSensor method
    // from it would deadlock on the non-recursive mutex.
    if (commandObserver)
        commandObserver(byte);
    commands.append(byte);
    const QByteArray ack(1, char(faults.wrongAck ? wrongAckByte : ackByte));
    switch (byte) {
    case 0x13: {
        answers.push_back({ack});
        // An 8-byte segment carries the three version bytes followed by zeros; two more 8-byte
        // segments of constant bytes follow it.
        QByteArray answer(8, '\0');
        answer[0] = char(version[0]);
        answer[1] = char(version[1]);
        answer[2] = char(version[2]);
        answers.push_back({answer});
        answers.push_back({QByteArray(8, char(0xEE))});
        answers.push_back({QByteArray(8, char(0xEF))});
        break;
    }
    case 0x31: {
        answers.push_back({ack});
        const qint64 length = hasRecording ? recordingLength() : 0;
        // The announced length is the recording's length unless faults.announcedLength overrides
        // it, and it is sent big-endian in 4 bytes: 70000 becomes 00 01 11 70. The data segment
        // still carries the real length.
        const quint32 announced = quint32(faults.announcedLength.value_or(qint32(length)));
        QByteArray field(4, '\0');
        field[0] = char(announced >> 24);
        field[1] = char(announced >> 16);
        field[2] = char(announced >> 8);
        field[3] = char(announced);
        answers.push_back({field});
        // With a recording, the data and then the digest follow as separate segments; without one,
        // 32 zero bytes take the digest's place.
        if (length > 0) {
            Segment data;
            if (generatedLength >= 0)
                data.generatedLength = generatedLength;
            else
                data.bytes = recording;
            answers.push_back(data);
            QByteArray sentDigest = digest;
            // Inverts only the first digest byte, so the digest sent no longer matches the data.
            if (faults.flipDigestByte)
                sentDigest[0] = char(~quint8(sentDigest[0]));
            answers.push_back({sentDigest});
        } else {
            answers.push_back({QByteArray(32, '\0')});
        }
        break;
    }
    case 0x41:
        answers.push_back({ack});
        // Clears both kinds of recording; the digest is kept, but it is not sent while no
        // recording exists.
        recording.clear();
        generatedLength = -1;
        hasRecording = false;
        ++erases;
        break;
    case 0x12:
        // Queues no answer; the switch is seen only through inFirmwareUpdateMode().
        updateMode = true;
        break;
    default:
        break;
    }
}

// Forgets a closed client: frees its interface claims and releases the references held by its
// waiting and completed URBs, so those URBs are never completed or reaped.
void SimSensor::State::dropClient(UMockdevIoctlClient* client)
{
    for (auto it = claims.begin(); it != claims.end();) {
        if (it.value() == client)
            it = claims.erase(it);
        else
            ++it;
    }
    const auto release = [](const Urb& urb) {
        umockdev_ioctl_data_unref(urb.data);
        if (urb.buffer)
            umockdev_ioctl_data_unref(urb.buffer);
    };
    for (auto it = waitingIn.begin(); it != waitingIn.end();) {
        if (it->client == client) {
            release(*it);
            it = waitingIn.erase(it);
        } else {
            ++it;
        }
    }
    for (const Urb& urb : completed.take(client))
        release(urb);
}

// Control URBs are answered at once, IN bulk URBs join the wait queue, and OUT bulk URBs are fed
// byte by byte to command(). The ioctl itself always succeeds; the outcome of the transfer shows
// only in the status the URB carries when it is reaped.
void SimSensor::State::submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg)
{
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    auto* urbStruct = reinterpret_cast<usbdevfs_urb*>(data->data);
    const qint64 length = urbStruct->buffer_length;
    UMockdevIoctlData* buffer =
        length > 0 ? umockdev_ioctl_data_resolve(data, offsetof(usbdevfs_urb, buffer), size_t(length), nullptr)
                   : nullptr;
    // resolve() hands over a reference; the URB keeps it until it is reaped or dropped.
    const bool continuation = urbStruct->flags & USBDEVFS_URB_BULK_CONTINUATION;
    const bool lastOfTransfer = !(urbStruct->flags & USBDEVFS_URB_SHORT_NOT_OK);
    const Urb urb{client, data, buffer, length, continuation, lastOfTransfer};
    // Bit 7 of the endpoint address marks the IN direction, as USB defines it.
    const bool in = urbStruct->endpoint & 0x80;

    if (urbStruct->type == USBDEVFS_URB_TYPE_CONTROL) {
        const quint8* setupPacket = buffer ? buffer->data : nullptr;
        QByteArray reply;
        // Only a standard GET_DESCRIPTOR request for a string is answered; any other control
        // request, or a string that is not set, stalls with -EPIPE.
        if (setupPacket && length >= 8 && setupPacket[1] == 0x06 && setupPacket[3] == 0x03)
            reply = stringDescriptor(setupPacket[2]);
        if (reply.isEmpty()) {
            complete(urb, -EPIPE, 0);
        } else {
            // The reply is cut to the smallest of wLength, its own size and the buffer space after
            // the 8-byte setup: asking for 255 bytes of a 6-byte descriptor returns 6, and asking
            // for 2 returns only the length and type bytes.
            const quint16 wLength = quint16(setupPacket[6] | (setupPacket[7] << 8));
            const qint64 n = std::min<qint64>({wLength, reply.size(), length - 8});
            QByteArray full(8 + n, '\0');
            std::memcpy(full.data(), setupPacket, 8);
            std::memcpy(full.data() + 8, reply.constData(), size_t(n));
            // The setup packet is written back ahead of the reply, because the usbdevfs control
            // buffer holds both.
            umockdev_ioctl_data_update(buffer, 0, reinterpret_cast<guint8*>(full.data()), gint(full.size()));
            complete(urb, 0, n);
        }
    } else if (in) {
        // libusb cuts a long transfer into several URBs; the sensor sees one request.
        if (continuation && !inSizes.isEmpty())
            inSizes.last() += length;
        else
            inSizes.append(length);
        waitingIn.push_back(urb);
        // The new URB may complete the front transfer, so delivery is tried at once.
        serve();
    } else if (faults.failOut) {
        // With failOut set, every OUT URB stalls and no command is seen.
        complete(urb, -EPIPE, 0);
    } else {
        // Each byte is a separate command, so a URB of several bytes queues several sets of
        // answers, in order.
        for (qint64 i = 0; i < length; ++i)
            command(buffer->data[i]);
        complete(urb, 0, length);
        // The commands may have queued answers for IN URBs that are already waiting.
        serve();
    }
    umockdev_ioctl_client_complete(client, 0, 0);
}

// Capability queries, reaps and discards are served even after an unplug, so the host can collect
// its URBs; every other request fails with ENODEV then. fail() completes the ioctl with -1 and the
// given errno, succeed() with 0.
void SimSensor::State::handle(UMockdevIoctlClient* client)
{
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    const gulong request = umockdev_ioctl_client_get_request(client);
    const auto fail = [client](int error) { umockdev_ioctl_client_complete(client, -1, error); };
    const auto succeed = [client] { umockdev_ioctl_client_complete(client, 0, 0); };

    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr);
        // Bulk continuation is advertised, which lets the host mark the continuation URBs that
        // serve() groups into transfers.
        guint32 caps = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                       USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
        umockdev_ioctl_data_update(d, 0, reinterpret_cast<guint8*>(&caps), sizeof(caps));
        umockdev_ioctl_data_unref(d);
        succeed();
        return;
    }
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY: {
        // Both reap variants answer at once: an empty queue gives EAGAIN, or ENODEV after an
        // unplug, so a blocking reap never waits here.
        std::deque<Urb>& done = completed[client];
        if (done.empty()) {
            fail(unplugged ? ENODEV : EAGAIN);
            return;
        }
        const Urb urb = done.front();
        done.pop_front();
        // The caller receives the address of its own urb struct, which is how usbdevfs reports
        // which URB finished.
        UMockdevIoctlData* p = umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), nullptr);
        umockdev_ioctl_data_set_ptr(p, 0, urb.data);
        umockdev_ioctl_data_unref(p);
        succeed();
        // The references this URB has held since submit() are released only after the ioctl has
        // been completed.
        umockdev_ioctl_data_unref(urb.data);
        if (urb.buffer)
            umockdev_ioctl_data_unref(urb.buffer);
        return;
    }
    case USBDEVFS_DISCARDURB: {
        // The argument is the URB's address in the caller's memory; only a waiting IN URB of the
        // same client can be discarded, and anything else, an already completed URB included,
        // gives EINVAL. A discarded URB is completed with -ENOENT and still has to be reaped.
        const guint64 address = *reinterpret_cast<const guint64*>(arg->data);
        const auto found = std::find_if(waitingIn.begin(), waitingIn.end(), [&](const Urb& urb) {
            return urb.client == client && urb.data->client_addr == address;
        });
        if (found == waitingIn.end()) {
            fail(EINVAL);
            return;
        }
        const Urb urb = *found;
        waitingIn.erase(found);
        complete(urb, -ENOENT, 0);
        succeed();
        return;
    }
    default:
        break;
    }

    if (unplugged) {
        fail(ENODEV);
        return;
    }
    switch (request) {
    case USBDEVFS_SUBMITURB:
        submit(client, arg);
        return;
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_DISCONNECT_CLAIM:
    case USBDEVFS_RELEASEINTERFACE: {
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned int), nullptr);
        const unsigned int interface = *reinterpret_cast<const unsigned int*>(d->data);
        umockdev_ioctl_data_unref(d);
        // An interface number is known when it is below the number of configured interfaces; the
        // counting lambda finds it by position.
        const bool known = std::any_of(setup.interfaces.cbegin(), setup.interfaces.cend(),
                                       [&, i = 0u](const auto&) mutable { return i++ == interface; });
        UMockdevIoctlClient* owner = claims.value(interface, nullptr);
        // A release succeeds only for the claiming client; a claim fails with ENOENT for an
        // unknown interface and with EBUSY for one held by another client, while the owner
        // claiming again succeeds.
        if (request == USBDEVFS_RELEASEINTERFACE) {
            if (owner != client) {
                fail(EINVAL);
                return;
            }
            claims.remove(interface);
        } else if (!known) {
            fail(ENOENT);
            return;
        } else if (owner && owner != client) {
            fail(EBUSY);
            return;
        } else {
            claims.insert(interface, client);
        }
        succeed();
        return;
    }
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL:
        fail(ENODATA); // no kernel driver is bound
        return;
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
    case USBDEVFS_RESET:
    // Accepted without any effect on the simulated state.
    case USBDEVFS_SETCONFIGURATION:
        succeed();
        return;
    default:
        // Any other usbdevfs request fails with ENOTTY.
        fail(ENOTTY);
        return;
    }
}

// Clients closed since the last request are swept first, so their claims and URBs are gone before
// this request is served; returning TRUE marks the ioctl as handled.
gboolean SimSensor::State::onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self)
{
    auto* state = static_cast<State*>(self);
    const std::lock_guard lock(state->mutex);
    state->sweepClosedClients();
    state->handle(client);
    return TRUE;
}

void SimSensor::State::onConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self)
{
    auto* state = static_cast<State*>(self);
    const std::lock_guard lock(state->mutex);
    // Each open counts toward openCount(), and the client reference taken here is held until a
    // sweep or the destructor finds it closed.
    ++state->opens;
    state->clients.append(static_cast<UMockdevIoctlClient*>(g_object_ref(client)));
}

// umockdev only marks a client's stream closed; closed handles are found by looking.
void SimSensor::State::sweepClosedClients()
{
    // For each disconnected client, drops its claims and URBs and releases the reference taken in
    // onConnected.
    for (auto it = clients.begin(); it != clients.end();) {
        if (umockdev_ioctl_client_get_connected(*it)) {
            ++it;
            continue;
        }
        dropClient(*it);
        g_object_unref(*it);
        it = clients.erase(it);
    }
}

namespace
{

// Encodes the device, configuration, interface and endpoint descriptors as one hex string for the
// testbed. String indexes 1 to 3 are referenced only when the setup sets that string, matching
// stringDescriptor; each interface is numbered by its position in the setup.
QString descriptorsHex(const SimUsbDeviceSetup& setup)
{
    QByteArray device = QByteArray::fromHex("1201000200000040");
    appendLe16(device, setup.vendorId);
    appendLe16(device, setup.productId);
    appendLe16(device, 0x0100);
    device.append(char(setup.manufacturer ? 1 : 0));
    device.append(char(setup.product ? 2 : 0));
    device.append(char(setup.serialNumber ? 3 : 0));
    device.append(char(1));

    QByteArray interfaces;
    for (qsizetype i = 0; i < setup.interfaces.size(); ++i) {
        const QList<quint8>& endpoints = setup.interfaces[i];
        interfaces.append(QByteArray::fromHex("0904"));
        interfaces.append(char(i));
        interfaces.append(char(0));
        interfaces.append(char(endpoints.size()));
        interfaces.append(QByteArray::fromHex("ff000000"));
        for (const quint8 address : endpoints) {
            interfaces.append(QByteArray::fromHex("0705"));
            interfaces.append(char(address));
            interfaces.append(char(0x02)); // bulk
            appendLe16(interfaces, 64);
            interfaces.append(char(0));
        }
    }
    QByteArray config = QByteArray::fromHex("0902");
    // The total length counts the 9-byte configuration header plus every interface and endpoint
    // descriptor: one interface with two endpoints gives 9 + 9 + 2 × 7 = 32.
    appendLe16(config, quint16(9 + interfaces.size()));
    config.append(char(setup.interfaces.size()));
    config.append(QByteArray::fromHex("0100c032"));
    return hexOf(device + config + interfaces);
}

} // namespace

SimSensor::SimSensor(SimUsbTestbed& testbed, SimUsbDeviceSetup setup)
    : setup_(std::move(setup)), state_(std::make_unique<State>())
{
    // The state gets its setup before the handler exists, so no ioctl can arrive before the setup
    // is in place.
    state_->setup = setup_;
    state_->handler = umockdev_ioctl_base_new();
    g_signal_connect(state_->handler, "handle-ioctl", G_CALLBACK(State::onIoctl), state_.get());
    g_signal_connect(state_->handler, "client-connected", G_CALLBACK(State::onConnected), state_.get());
    testbed.addUsbDevice(setup_.busNumber, setup_.address, descriptorsHex(setup_));
    // The device node path uses zero-padded three-digit bus and address numbers: bus 1, address 5
    // gives /dev/bus/usb/001/005.
    testbed.attachIoctl(QStringLiteral("/dev/bus/usb/%1/%2")
                            .arg(setup_.busNumber, 3, 10, QLatin1Char('0'))
                            .arg(setup_.address, 3, 10, QLatin1Char('0')),
                        state_->handler);
}

// Under the lock, releases the URBs, claims and reference of every client that is still held.
SimSensor::~SimSensor()
{
    const std::lock_guard lock(state_->mutex);
    for (UMockdevIoctlClient* client : state_->clients) {
        state_->dropClient(client);
        g_object_unref(client);
    }
    state_->clients.clear();
}

// Replaces any generated recording; an empty array means no recording, so a read then announces
// length 0.
void SimSensor::setRecording(const QByteArray& recording)
{
    const std::lock_guard lock(state_->mutex);
    state_->recording = recording;
    state_->generatedLength = -1;
    state_->digest = QCryptographicHash::hash(recording, QCryptographicHash::Sha256);
    state_->hasRecording = !recording.isEmpty();
}

// Returns bytes offset to offset + length of the same stream that a generated recording sends, so
// tests can compare what was read.
QByteArray SimSensor::generatedRecording(qint64 offset, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    copyPattern(bytes.data(), offset, length);
    return bytes;
}

// The digest is computed in 1 MiB blocks before the lock is taken, so ioctls are not held up while
// hashing; length 0 means no recording.
void SimSensor::setGeneratedRecording(qint64 length)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const qint64 block = 1 << 20;
    QByteArray buffer;
    for (qint64 offset = 0; offset < length; offset += block) {
        buffer.resize(std::min(block, length - offset));
        copyPattern(buffer.data(), offset, buffer.size());
        hash.addData(buffer);
    }
    const std::lock_guard lock(state_->mutex);
    state_->recording.clear();
    state_->generatedLength = length;
    state_->digest = hash.result();
    state_->hasRecording = length > 0;
}

void SimSensor::setFirmwareVersion(quint8 major, quint8 minor, quint8 patch)
{
    const std::lock_guard lock(state_->mutex);
    state_->version[0] = major;
    state_->version[1] = minor;
    state_->version[2] = patch;
}

void SimSensor::setFaults(const SimSensorFaults& faults)
{
    const std::lock_guard lock(state_->mutex);
    state_->faults = faults;
}

void SimSensor::setCommandObserver(std::function<void(quint8 command)> observer)
{
    const std::lock_guard lock(state_->mutex);
    state_->commandObserver = std::move(observer);
}

QList<quint8> SimSensor::commands() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->commands;
}

QList<qint64> SimSensor::inRequestSizes() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->inSizes;
}

int SimSensor::openCount() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->opens;
}

int SimSensor::openHandleCount() const
{
    const std::lock_guard lock(state_->mutex);
    // Sweeps first, so handles closed since the last ioctl are not counted.
    state_->sweepClosedClients();
    return int(state_->clients.size());
}

int SimSensor::eraseCount() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->erases;
}

bool SimSensor::hasRecording() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->hasRecording;
}

bool SimSensor::inFirmwareUpdateMode() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->updateMode;
}

// IN URBs still waiting for answer bytes, across all clients; a stall leaves them here.
int SimSensor::pendingInCount() const
{
    const std::lock_guard lock(state_->mutex);
    return int(state_->waitingIn.size());
}
