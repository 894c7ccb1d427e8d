/*
 * Decides whether bytes are a firmware package by reading only the zip's central directory. It
 * finds the end-of-central-directory record by scanning backward from its latest possible start.
 * It then walks the directory entries that record points to, stopping at the first entry named
 * exactly "manifest.json". Each entry is bounds-checked against the end record's start before its
 * fields or name are read.
 */
#include "features/main/data/utils/is_firmware_package.h"

#include <QtEndian>

namespace
{

// Zip records: end of central directory (22 bytes + comment), central directory entry (46 bytes
// + name + extra field + comment).
constexpr quint32 endOfDirectorySignature = 0x06054b50;
constexpr quint32 directoryEntrySignature = 0x02014b50;
constexpr qsizetype endOfDirectorySize = 22;
constexpr qsizetype directoryEntrySize = 46;
constexpr qsizetype maxCommentSize = 0xffff;

quint16 u16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Where the end-of-central-directory record starts, or -1.
qsizetype findEndOfDirectory(const QByteArray& bytes)
{
    // For input shorter than 22 bytes, `last` is negative, the loop never runs and -1 is returned.
    const qsizetype last = bytes.size() - endOfDirectorySize;
    // A zip comment of up to 0xffff bytes may follow the record, so the search goes no further
    // back than that.
    for (qsizetype at = last; at >= 0 && at >= last - maxCommentSize; --at) {
        if (u32(bytes, at) == endOfDirectorySignature)
            return at;
    }
    return -1;
}

} // namespace

bool isFirmwarePackage(const QByteArray& bytes)
{
    const qsizetype end = findEndOfDirectory(bytes);
    if (end < 0)
        return false;
    // By the zip layout, offsets 10 and 16 of the record hold the total entry count and the
    // directory's start offset.
    const int entries = u16(bytes, end + 10);
    qsizetype at = u32(bytes, end + 16);
    for (int i = 0; i < entries; ++i) {
        if (at < 0 || at + directoryEntrySize > end || u32(bytes, at) != directoryEntrySignature)
            return false;
        // Entry offsets 28, 30 and 32 hold the name, extra-field and comment lengths. The next
        // entry starts after all three.
        const qsizetype nameSize = u16(bytes, at + 28);
        const qsizetype name = at + directoryEntrySize;
        if (name + nameSize > end)
            return false;
        // Only an exact root-level name matches: "fw/manifest.json" does not.
        if (QByteArrayView(bytes.constData() + name, nameSize) == "manifest.json")
            return true;
        at = name + nameSize + u16(bytes, at + 30) + u16(bytes, at + 32);
    }
    return false;
}
