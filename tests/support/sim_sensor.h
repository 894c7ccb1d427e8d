#pragma once

#include "support/sim_usb_testbed.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Fault switches of a simulated sensor.
struct SimSensorFaults {
    bool wrongAck = false;                       // every ack is 0x0B
    bool flipDigestByte = false;                 // the first digest byte is inverted
    std::optional<qint32> announcedLength = {};  // sent as the length instead of the recording's
    std::optional<qint64> stallAfterBytes = {};  // once this many IN bytes went out, IN transfers get no answer
    std::optional<qint64> unplugAfterBytes = {}; // once this many IN bytes went out, the sensor is unplugged
    bool failOut = false;                        // every OUT transfer stalls and its bytes are lost
};

// What a simulated USB device looks like on the bus.
struct SimUsbDeviceSetup {
    quint8 busNumber = 1;
    quint8 address = 7;
    quint16 vendorId = 0x1915;
    quint16 productId = 0x5203;
    // An absent string has index 0 in the device descriptor.
    std::optional<QString> manufacturer = QStringLiteral("Nordic Semiconductor");
    std::optional<QString> product = QStringLiteral("Tavrick_A1B2");
    std::optional<QString> serialNumber = QStringLiteral("D2C4A1B2");
    // One entry per interface (alternate setting 0): its endpoint addresses in order.
    QList<QList<quint8>> interfaces = {{0x01, 0x81}};
};

// A sensor on the emulated bus, answering the one-byte command protocol over bulk transfers
// like the real one: ack 0x0A read on its own; firmware version as three 8-byte answers;
// a recording as its big-endian length, its bytes and their SHA-256 digest; erase; entry into
// the firmware-update mode without an answer. It answers string descriptors on control
// transfers and behaves like Linux usbfs: transfers stay pending per open handle until answered
// or discarded, a short answer ends a transfer, an interface claimed through one handle is busy
// for the others. The ioctls are answered on umockdev's thread; every accessor is thread-safe.
class SimSensor final
{
public:
    SimSensor(SimUsbTestbed& testbed, SimUsbDeviceSetup setup = {});
    ~SimSensor();
    SimSensor(const SimSensor&) = delete;
    SimSensor& operator=(const SimSensor&) = delete;

    void setRecording(const QByteArray& recording);
    // A recording of `length` deterministic bytes that is produced as it is read, not stored.
    void setGeneratedRecording(qint64 length);
    // The bytes a generated recording of this length holds (for comparisons in tests).
    static QByteArray generatedRecording(qint64 offset, qint64 length);
    void setFirmwareVersion(quint8 major, quint8 minor, quint8 patch);
    void setFaults(const SimSensorFaults& faults);
    // Called with each command byte as it arrives, before the sensor acts on it. Runs on
    // umockdev's thread while the sensor is locked, so it must not call the sensor.
    void setCommandObserver(std::function<void(quint8 command)> observer);

    const SimUsbDeviceSetup& setup() const { return setup_; }
    // The command bytes received, in order.
    QList<quint8> commands() const;
    // The requested length of every bulk IN transfer, in order of submission.
    QList<qint64> inRequestSizes() const;
    // Handles opened so far, and those open now.
    int openCount() const;
    int openHandleCount() const;
    int eraseCount() const;
    bool hasRecording() const;
    bool inFirmwareUpdateMode() const;
    // Bulk IN transfers waiting for an answer.
    int pendingInCount() const;

private:
    struct State;
    SimUsbDeviceSetup setup_;
    std::unique_ptr<State> state_;
};
