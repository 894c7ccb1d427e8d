#pragma once

#include "features/main/data/local/box/box_key.h"
#include "features/main/data/local/box/box_value.h"

#include <QByteArrayView>

class BoxAdapterRegistry;

// Decodes keys and values of the box file layout from a byte range. Every count and length is
// checked against the bytes left before anything is allocated, nesting is capped, and any
// malformed input throws BoxFormatError.
class BoxReader final {
public:
    static constexpr int maxDepth = 64;

    BoxReader(QByteArrayView data, const BoxAdapterRegistry& registry) : data_(data), registry_(registry) {}

    qsizetype remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ == data_.size(); }

    quint8 readByte();
    quint32 readUint32();
    double readDouble();
    QByteArrayView readRaw(qsizetype count);
    QString readUtf8(qsizetype count);
    // Byte count, then UTF-8.
    QString readText();
    BoxKey readKey();
    BoxValue readValue();

private:
    qint64 readIntegerDouble();
    // A count whose elements take at least `minElementSize` bytes each.
    quint32 readCount(qsizetype minElementSize);
    QList<BoxValue> readItems(quint32 count, BoxValue::Kind elementKind);

    QByteArrayView data_;
    const BoxAdapterRegistry& registry_;
    qsizetype pos_ = 0;
    int depth_ = 0;
};
