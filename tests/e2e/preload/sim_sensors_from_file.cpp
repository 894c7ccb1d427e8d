/*
 * Builds one simulated sensor per entry of a JSON list, all on the one emulated USB testbed the
 * object owns, and applies each entry's firmware version, recording source, faults and command
 * logging. Sensors live in a std::list, so the reference that emplace_back returns stays valid
 * while later entries are added.
 */
#include "sim_sensors_from_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <stdexcept>

namespace
{

// Throws std::runtime_error naming the path when the file cannot be opened; the constructor lets
// it propagate, so a missing sensors or recording file stops construction.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

} // namespace

SimSensorsFromFile::SimSensorsFromFile(const QString& sensorsFile, const QString& commandLog)
{
    // A text that is not JSON, or a top-level object, gives an empty array here: no sensors are
    // built and no error is raised.
    const QJsonArray list = QJsonDocument::fromJson(readAll(sensorsFile)).array();
    quint8 nextAddress = 7;
    for (const QJsonValue& value : list) {
        const QJsonObject entry = value.toObject();
        SimUsbDeviceSetup setup;
        setup.product = entry.value("product").toString(QStringLiteral("Tavrick_A1B2"));
        setup.serialNumber = entry.value("serial").toString(QStringLiteral("D2C4A1B2"));
        // An entry without "address" takes one past the previous entry's address: three such
        // entries get 7, 8 and 9, and an explicit 20 makes the next default 21. Being quint8, 255
        // is followed by 0.
        setup.address = quint8(entry.value("address").toInt(nextAddress));
        nextAddress = quint8(setup.address + 1);
        SimSensor& sensor = sensors_.emplace_back(testbed_, setup);

        // Only a version of exactly three parts is applied: "1.2" leaves the sensor's own version.
        // A part that is not a number reads as 0, and each part is cut to a byte, so 300 becomes
        // 44.
        const QStringList firmware = entry.value("firmware").toString(QStringLiteral("1.0.0")).split('.');
        if (firmware.size() == 3)
            sensor.setFirmwareVersion(quint8(firmware[0].toUInt()), quint8(firmware[1].toUInt()),
                                      quint8(firmware[2].toUInt()));
        // When an entry has both "recording" and "generatedRecordingBytes", the recording file
        // wins.
        if (entry.contains("recording"))
            sensor.setRecording(readAll(entry.value("recording").toString()));
        else if (entry.contains("generatedRecordingBytes"))
            sensor.setGeneratedRecording(entry.value("generatedRecordingBytes").toInteger());
        SimSensorFaults faults;
        if (entry.contains("stallAfterBytes"))
            faults.stallAfterBytes = entry.value("stallAfterBytes").toInteger();
        if (entry.contains("unplugAfterBytes"))
            faults.unplugAfterBytes = entry.value("unplugAfterBytes").toInteger();
        sensor.setFaults(faults);

        // The log file is opened in append mode and closed again for every command, so lines from
        // all sensors land in the order the commands arrive. The prefix and path are captured by
        // value, so the observer does not depend on `setup` or `commandLog` outliving the
        // constructor.
        if (!commandLog.isEmpty()) {
            const QByteArray prefix = setup.product->toUtf8();
            const QByteArray path = commandLog.toLocal8Bit();
            sensor.setCommandObserver([prefix, path](quint8 command) {
                if (FILE* log = std::fopen(path.constData(), "a")) {
                    std::fprintf(log, "%s 0x%02x\n", prefix.constData(), command);
                    std::fclose(log);
                }
            });
        }
    }
}
