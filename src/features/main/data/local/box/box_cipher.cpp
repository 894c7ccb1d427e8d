/*
 * Encrypts and decrypts box values with AES-256-CBC through OpenSSL, and supplies the random bytes
 * and the CRC-32 checksum the store uses. BoxCipher keeps a 32-byte key and works out its checksum
 * seed once, in the constructor. Each encrypt or decrypt call builds its own OpenSSL context, so
 * the const methods share only the key and the random source. An encrypted value is laid out as
 * the 16-byte IV followed by the ciphertext, and decrypt reads the IV back from those first bytes.
 */
#include "features/main/data/local/box/box_cipher.h"

#include "features/main/data/local/box/box_error.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <memory>

namespace
{

// AES works on 16-byte blocks, and a CBC IV is exactly one block.
constexpr int ivSize = 16;
constexpr int blockSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Each call owns its context, and the unique_ptr frees it on every path, including when a call
// throws.
CipherContext newContext()
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw BoxError("Cannot create a cipher context");
    return context;
}

const unsigned char* bytes(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char*>(view.data());
}

} // namespace

QByteArray secureRandomBytes(qsizetype count)
{
    QByteArray result(count, Qt::Uninitialized);
    // RAND_bytes returns 1 only on success.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(result.data()), int(count)) != 1)
        throw BoxError("The secure random source failed");
    return result;
}

quint32 boxChecksum(quint32 seed, QByteArrayView data)
{
    uLong crc = seed;
    // zlib takes lengths as unsigned int; feed large ranges in parts.
    qsizetype offset = 0;
    while (offset < data.size()) {
        // zlib takes lengths as uInt, so the data is fed in parts of at most 1 GiB, each
        // continuing the previous CRC. For example, 2.5 GiB goes in as 1, 1 and 0.5 GiB. Empty
        // data returns the seed unchanged.
        const auto part = uInt(std::min<qsizetype>(data.size() - offset, 1 << 30));
        crc = crc32(crc, bytes(data.sliced(offset)), part);
        offset += part;
    }
    return quint32(crc);
}

BoxCipher::BoxCipher(QByteArray key, BoxRandomSource random) : key_(std::move(key)), random_(std::move(random))
{
    if (key_.size() != 32)
        throw BoxError("The box key must be exactly 32 bytes");
    if (!random_)
        random_ = secureRandomBytes;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(bytes(key_), size_t(key_.size()), digest);
    // The seed depends on the key, so a frame checksummed under one key will usually fail the
    // check under another. A codec without a cipher uses seed 0 instead.
    seed_ = boxChecksum(0, QByteArrayView(reinterpret_cast<const char*>(digest), sizeof digest));
}

BoxCipher::~BoxCipher()
{
    // Zeroes the key bytes before the buffer is released.
    OPENSSL_cleanse(key_.data(), size_t(key_.size()));
}

QByteArray BoxCipher::encrypt(QByteArrayView plain) const
{
    const QByteArray iv = random_(ivSize);
    // The random source can be injected, so its length is checked rather than assumed.
    if (iv.size() != ivSize)
        throw BoxError("The random source gave a short initialisation vector");
    const CipherContext context = newContext();
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytes(key_), bytes(iv)) != 1)
        throw BoxError("Cannot start the encryption");
    // PKCS#7 adds 1 to 16 bytes, so one extra block is always enough. For example, 20 plain bytes
    // get a 52-byte buffer and end as 16 + 32 = 48 bytes.
    QByteArray out(ivSize + plain.size() + blockSize, Qt::Uninitialized);
    std::memcpy(out.data(), iv.constData(), ivSize);
    auto* cursor = reinterpret_cast<unsigned char*>(out.data()) + ivSize;
    int written = 0;
    int last = 0;
    if (EVP_EncryptUpdate(context.get(), cursor, &written, bytes(plain), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cursor + written, &last) != 1)
        throw BoxError("Encryption failed");
    out.resize(ivSize + written + last);
    return out;
}

QByteArray BoxCipher::decrypt(QByteArrayView data) const
{
    // The data needs the IV plus at least one whole block. For example, 40 bytes leaves 24 after
    // the IV, which is not a multiple of 16, so it is refused; 32 bytes is accepted.
    if (data.size() < ivSize + blockSize || (data.size() - ivSize) % blockSize != 0)
        throw BoxFormatError("Encrypted value has a bad length");
    const CipherContext context = newContext();
    // bytes(data) points at the start of the data, so the cipher reads its IV from the first 16
    // bytes.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytes(key_), bytes(data)) != 1)
        throw BoxError("Cannot start the decryption");
    const QByteArrayView cipherText = data.sliced(ivSize);
    QByteArray out(cipherText.size() + blockSize, Qt::Uninitialized);
    auto* cursor = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int last = 0;
    if (EVP_DecryptUpdate(context.get(), cursor, &written, bytes(cipherText), int(cipherText.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), cursor + written, &last) != 1)
        throw BoxFormatError("Encrypted value has bad padding");
    // Removing the padding shortens the output. For example, one 16-byte block yields 0 to 15
    // plain bytes.
    out.resize(written + last);
    return out;
}
