#pragma once

#include "features/main/data/local/box/box_key.h"
#include "features/main/data/local/box/box_reader.h"
#include "features/main/data/local/box/box_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <optional>

class BoxAdapterRegistry;
class BoxCipher;

// One frame of a box file: a key with its new value, or with no value for a deletion.
struct BoxFrame {
    BoxKey key;
    std::optional<BoxValue> value;
    qint64 offset = 0;
    quint32 length = 0;
};

// A frame as an open indexes it: the key, whether the frame deletes it, and where it lies.
struct BoxFrameSpan {
    BoxKey key;
    bool deletes = false;
    qint64 offset = 0;
    quint32 length = 0;
};

// Encodes and parses the frames of one box: length, key, value (encrypted when the box has a
// cipher), CRC-32 from the box's seed.
//   [len u32][key][value][crc u32]   e.g. key "a" = 01 01 61, value text "b" = 04 01 00 00 00 62
class BoxFrameCodec final
{
public:
    static constexpr quint32 minFrameLength = 8;

    BoxFrameCodec(const BoxAdapterRegistry& registry, const BoxCipher* cipher);

    // Throws BoxError when the key or value cannot be stored.
    QByteArray encode(const BoxKey& key, const std::optional<BoxValue>& value) const;

    struct Parsed {
        QList<BoxFrame> frames;
        qint64 goodEnd = 0; // end of the last good frame; below the data size when the tail is bad
    };
    // Stops at the first frame that is short, runs past the end or fails its checksum. Throws
    // BoxFormatError for a frame whose checksum matches but whose content cannot be decoded, and
    // BoxRecordError for one holding a record its adapter refuses.
    Parsed parse(QByteArrayView data) const;
    struct Checked {
        qint64 end = 0;        // end of the last good frame
        bool cutShort = false; // the data ends inside the frame at `end`: more data may complete it
    };
    // Like parse, handing each good frame over as it is checked: values are decoded only to check
    // them (BoxReader::Mode::check) and then dropped. A record's payload is left to the read of
    // its entry: a frame holding one its adapter refuses is handed over like any other.
    Checked check(QByteArrayView data, const std::function<void(BoxFrameSpan&&)>& onFrame) const;
    // Decodes one whole frame whose checksum was already checked.
    BoxFrame decode(QByteArrayView frame) const;

private:
    // Reads what follows the key: no value for a deletion, else the value and nothing after it.
    std::optional<BoxValue> readValue(BoxReader& reader, BoxReader::Mode mode) const;

    const BoxAdapterRegistry& registry_;
    const BoxCipher* cipher_;
    quint32 seed_;
};
