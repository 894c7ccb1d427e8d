/*
 * Builds and checks Fernet tokens with OpenSSL. Encryption draws an IV, runs AES-128-CBC under the
 * second key half, and signs version, time, IV and ciphertext with HMAC-SHA256 under the first
 * half. Decryption checks length, version, time and signature, in that order, and only then
 * decrypts, so padding is examined only on tokens whose signature matched.
 */
#include "features/main/data/remote/fernet.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

namespace
{

constexpr int headerSize = 1 + 8 + 16; // version, time, IV
constexpr int macSize = 32;
constexpr int blockSize = 16;

QByteArray hmacSha256(const QByteArray& key, const char* data, qsizetype size)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outSize = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(data),
              size_t(size), out, &outSize))
        throw std::runtime_error("HMAC-SHA256 failed");
    return QByteArray(reinterpret_cast<const char*>(out), int(outSize));
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// AES-128-CBC with PKCS#7 padding. Returns false when decryption finds bad padding.
bool aes128Cbc(bool encrypt, const QByteArray& key, const QByteArray& iv, const char* input, qsizetype size,
               QByteArray& output)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        throw std::runtime_error("Cannot create a cipher context");
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("Cannot initialise AES-128-CBC");
    // Encryption adds up to one block of padding, so the buffer gets one spare block; it is cut to
    // the bytes actually written below.
    output.resize(size + blockSize);
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input), int(size)) != 1)
        return false;
    int last = 0;
    // When decrypting, this step checks and strips the padding; bad padding is reported as false
    // rather than thrown.
    if (EVP_CipherFinal_ex(context.get(), out + written, &last) != 1)
        return false;
    output.resize(written + last);
    return true;
}

// Most significant byte first: the value 1 is appended as seven zero bytes followed by 0x01.
void appendBigEndian64(QByteArray& bytes, quint64 value)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
}

quint64 readBigEndian64(const char* bytes)
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

} // namespace

Fernet::Fernet(QByteArray key) : key_(std::move(key))
{
    if (key_.size() != 32)
        throw std::invalid_argument("A Fernet key has 32 bytes");
}

QByteArray Fernet::encrypt(const QByteArray& plaintext, qint64 unixSeconds) const
{
    QByteArray iv(blockSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), blockSize) != 1)
        throw std::runtime_error("The secure random source failed");
    return encrypt(plaintext, unixSeconds, iv);
}

QByteArray Fernet::encrypt(const QByteArray& plaintext, qint64 unixSeconds, const QByteArray& iv) const
{
    if (iv.size() != blockSize)
        throw std::invalid_argument("A Fernet IV has 16 bytes");
    QByteArray ciphertext;
    if (!aes128Cbc(true, encryptionKey(), iv, plaintext.constData(), plaintext.size(), ciphertext))
        throw std::runtime_error("AES-128-CBC encryption failed");
    QByteArray token;
    // A 5-byte plaintext pads to one 16-byte block, so the token is 25 + 16 + 32 = 73 bytes.
    token.reserve(headerSize + ciphertext.size() + macSize);
    token.append(version);
    appendBigEndian64(token, quint64(unixSeconds));
    token.append(iv);
    token.append(ciphertext);
    // The signature covers everything appended so far, from the version byte through the
    // ciphertext.
    token.append(hmacSha256(signingKey(), token.constData(), token.size()));
    return token;
}

QByteArray Fernet::decrypt(const QByteArray& token, qint64 nowUnixSeconds) const
{
    // Lengths first, so nothing below slices outside the token.
    const qsizetype cipherSize = token.size() - headerSize - macSize;
    // A 73-byte token leaves 16 cipher bytes and passes; 72 bytes leave 15 and fail, and anything
    // under 73 bytes lacks a whole block.
    if (cipherSize < blockSize || cipherSize % blockSize != 0)
        throw FernetError();
    if (token.at(0) != version)
        throw FernetError();
    const quint64 time = readBigEndian64(token.constData() + 1);
    // Unsigned compare: a time beyond the signed range is far in the future too.
    const qint64 latest = nowUnixSeconds + maxClockSkewSeconds;
    // With now at 1000, a token time of 1060 passes and 1061 fails; a negative limit rejects every
    // token.
    if (latest < 0 || time > quint64(latest))
        throw FernetError();
    const qsizetype signedSize = token.size() - macSize;
    const QByteArray expected = hmacSha256(signingKey(), token.constData(), signedSize);
    // CRYPTO_memcmp takes the same time wherever the 32 bytes differ.
    if (CRYPTO_memcmp(expected.constData(), token.constData() + signedSize, macSize) != 0)
        throw FernetError();
    QByteArray plaintext;
    // The IV sits after the version byte and the eight time bytes, at offset 9.
    if (!aes128Cbc(false, encryptionKey(), token.sliced(9, blockSize), token.constData() + headerSize, cipherSize,
                   plaintext))
        throw FernetError();
    return plaintext;
}
