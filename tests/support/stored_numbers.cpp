/*
 * Swaps placeholder doubles for other values in raw box bytes, then rewrites every frame's
 * checksum so the file still holds whole, valid frames.
 */
#include "support/stored_numbers.h"

#include "features/main/data/local/box/box_cipher.h"

#include <QFile>
#include <QtEndian>

#include <stdexcept>

namespace StoredNumbers
{

namespace
{

// The 8 bytes the store keeps for a double; for example, 1.0 gives 00 00 00 00 00 00 F0 3F.
QByteArray bytesOf(double value)
{
    char raw[8];
    qToLittleEndian(value, raw);
    return QByteArray(raw, 8);
}

} // namespace

QByteArray replaced(QByteArray bytes, const Replacements& replacements)
{
    for (const auto& [from, to] : replacements) {
        // Pairs apply in order, so a later `from` also matches bytes that an earlier `to` wrote; a
        // placeholder that is not found is an error.
        if (!bytes.contains(bytesOf(from)))
            throw std::logic_error("a placeholder is not stored");
        bytes.replace(bytesOf(from), bytesOf(to));
    }
    return bytes;
}

void replaceInBoxFile(const QString& path, const Replacements& replacements)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the box file");
    QByteArray bytes = replaced(file.readAll(), replacements);
    // Frames: [length u32][key][value][checksum u32], the checksum from seed 0 when unencrypted.
    for (qsizetype at = 0; bytes.size() - at >= 8;) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at);
        if (length < 8 || length > bytes.size() - at)
            throw std::logic_error("not a whole box file");
        // A frame at 0 with length 20 gets the checksum of bytes 0 to 15 written over bytes 16 to
        // 19.
        qToLittleEndian(boxChecksum(0, QByteArrayView(bytes).sliced(at, length - 4)), bytes.data() + at + length - 4);
        at += length;
    }
    // Each replacement swaps 8 bytes for 8, so the rewrite covers exactly the old size.
    file.seek(0);
    if (file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the box file");
}

} // namespace StoredNumbers
