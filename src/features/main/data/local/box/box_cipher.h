#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Secure random bytes; injectable so tests can fix the initialisation vectors.
using BoxRandomSource = std::function<QByteArray(qsizetype count)>;
QByteArray secureRandomBytes(qsizetype count);

// CRC-32 (IEEE 802.3) continued from `seed`; seed 0 gives the plain CRC-32 of the bytes.
quint32 boxChecksum(quint32 seed, QByteArrayView bytes);

// AES-256-CBC with PKCS#7 padding for the values of an encrypted box. Each encryption takes a
// fresh 16-byte vector from the random source and returns the vector followed by the ciphertext.
class BoxCipher final
{
public:
    // Throws BoxError unless `key` is exactly 32 bytes.
    BoxCipher(QByteArray key, BoxRandomSource random);
    ~BoxCipher();
    BoxCipher(const BoxCipher&) = delete;
    BoxCipher& operator=(const BoxCipher&) = delete;

    QByteArray encrypt(QByteArrayView plain) const;
    // Throws BoxFormatError for a short input or bad padding.
    QByteArray decrypt(QByteArrayView data) const;
    // The checksum seed of frames written with this key: the CRC-32 of the key's SHA-256 digest.
    quint32 checksumSeed() const { return seed_; }

private:
    QByteArray key_;
    BoxRandomSource random_;
    quint32 seed_;
};
