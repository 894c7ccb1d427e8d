#pragma once

#include "features/main/data/local/box/box_key.h"
#include "features/main/data/local/box/box_value.h"

#include <QByteArray>
#include <QByteArrayView>

class BoxAdapterRegistry;

// Encodes keys and values in the box file layout, little-endian. Records go through the adapter
// registered for their C++ type. Throws BoxError for values the layout cannot hold.
class BoxWriter final
{
public:
    explicit BoxWriter(const BoxAdapterRegistry& registry) : registry_(registry) {}

    void writeByte(quint8 value) { bytes_.append(static_cast<char>(value)); }
    void writeUint32(quint32 value);
    void writeDouble(double value);
    void writeRaw(QByteArrayView bytes) { bytes_.append(bytes); }
    // Byte count, then the UTF-8 bytes.
    void writeText(const QString& text);
    void writeKey(const BoxKey& key);
    void writeValue(const BoxValue& value);

    const QByteArray& bytes() const { return bytes_; }

private:
    void writeCount(qsizetype count);
    void writeInteger(qint64 value);
    void writeItems(const BoxValue& value, BoxValue::Kind elementKind);

    const BoxAdapterRegistry& registry_;
    QByteArray bytes_;
};
