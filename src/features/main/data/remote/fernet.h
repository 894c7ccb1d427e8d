#pragma once

#include <QByteArray>

#include <stdexcept>

// A token that fails any check: wrong version, too far in the future, bad length, bad
// signature or bad padding. The text is always "Invalid token" so nothing about the
// failing check (or the key) leaks to the caller.
class FernetError final : public std::runtime_error
{
public:
    FernetError() : std::runtime_error("Invalid token") {}
};

// Fernet symmetric encryption over raw token bytes: version 0x80, 64-bit big-endian creation
// time, 16-byte IV, AES-128-CBC ciphertext with PKCS#7 padding, HMAC-SHA256 over all of that.
// The 32-byte key holds the signing key (bytes 0-15) and the encryption key (bytes 16-31).
// A plain value; safe on any thread.
class Fernet final
{
public:
    static constexpr char version = char(0x80);
    // A token's time may lie at most this far after the verifier's clock.
    static constexpr qint64 maxClockSkewSeconds = 60;

    // Throws std::invalid_argument unless `key` holds exactly 32 bytes.
    explicit Fernet(QByteArray key);

    // Encrypts with a fresh random IV.
    QByteArray encrypt(const QByteArray& plaintext, qint64 unixSeconds) const;
    // Encrypts with the given 16-byte IV (for known-answer tests).
    QByteArray encrypt(const QByteArray& plaintext, qint64 unixSeconds, const QByteArray& iv) const;
    // Checks and decrypts a token at the verifier's time `nowUnixSeconds`; throws FernetError.
    // A token's age is not limited.
    QByteArray decrypt(const QByteArray& token, qint64 nowUnixSeconds) const;

private:
    QByteArray signingKey() const { return key_.first(16); }
    QByteArray encryptionKey() const { return key_.sliced(16); }
    QByteArray key_;
};
