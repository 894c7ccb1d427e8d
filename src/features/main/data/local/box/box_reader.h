#pragma once

#include "features/main/data/local/box/box_key.h"
#include "features/main/data/local/box/box_value.h"

#include <QByteArrayView>
#include <QtEndian>

class BoxAdapterBase;
class BoxAdapterRegistry;

// Decodes keys and values of the box file layout from a byte range. Every count and length is
// checked against the bytes left before anything is allocated, nesting is capped, and any
// malformed input throws BoxFormatError; a record payload that its adapter refuses throws
// BoxRecordError.
class BoxReader final
{
public:
    static constexpr int maxDepth = 64;
    // `check` validates values without keeping them: texts and byte strings of values read as
    // empty (keys are always read whole), and a record that is the whole value is passed over
    // as the absent value: its payload is its adapter's, read when the entry is read. Opening a
    // box checks every frame this way.
    enum class Mode { build, check };

    BoxReader(QByteArrayView data, const BoxAdapterRegistry& registry, Mode mode = Mode::build)
        : data_(data), registry_(registry), mode_(mode)
    {
    }

    qsizetype remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ == data_.size(); }

    // The small reads are inline: they run several times for every stored field.
    quint8 readByte() { return quint8(readRaw(1).front()); }
    quint32 readUint32() { return qFromLittleEndian<quint32>(readRaw(4).data()); }
    double readDouble();
    QByteArrayView readRaw(qsizetype count)
    {
        if (count < 0 || count > remaining())
            throwEndOfData();
        const QByteArrayView bytes = data_.sliced(pos_, count);
        pos_ += count;
        return bytes;
    }
    QString readUtf8(qsizetype count);
    // Byte count, then UTF-8; empty when checking.
    QString readText();
    BoxKey readKey();
    BoxValue readValue();

private:
    [[noreturn]] static void throwEndOfData();
    qint64 readIntegerDouble();
    // A count whose elements take at least `minElementSize` bytes each.
    quint32 readCount(qsizetype minElementSize);
    QList<BoxValue> readItems(quint32 count, BoxValue::Kind elementKind);
    BoxValue readRecord(const BoxAdapterBase& adapter);

    QByteArrayView data_;
    const BoxAdapterRegistry& registry_;
    Mode mode_;
    qsizetype pos_ = 0;
    int depth_ = 0;
};
