// Fernet tokens, read as the assignments codec reads them: decrypt() either gives the plaintext or
// throws FernetError, which the codec catches; nothing else may come out.
// Input: a mode byte, then a token. Mode 0 decrypts the token as it is. Mode 1 first signs it
// with the right key (the last 32 bytes become its HMAC), so the checks behind the signature see
// changed tokens. Mode 2 takes the rest as plaintext and expects encrypt-then-decrypt to give it
// back.
#include "features/main/data/remote/fernet.h"
#include "fuzz_support.h"

#include <QMessageAuthenticationCode>

namespace
{

constexpr int hmacLength = 32;

// The token with its last 32 bytes replaced by the HMAC of the bytes before them.
QByteArray signedToken(QByteArray token)
{
    if (token.size() < hmacLength)
        return token;
    const QByteArray body = token.first(token.size() - hmacLength);
    return body + QMessageAuthenticationCode::hash(body, Fuzz::assignmentsKey().first(16), QCryptographicHash::Sha256);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Bytes input(data, size);
    const quint8 mode = input.byte() % 3;
    const QByteArray rest = input.rest().toByteArray();
    const Fernet fernet(Fuzz::assignmentsKey());
    if (mode == 2) {
        if (fernet.decrypt(fernet.encrypt(rest, Fuzz::nowUnixSeconds), Fuzz::nowUnixSeconds) != rest)
            __builtin_trap(); // the reader does not give back what the writer wrote
        return 0;
    }
    try {
        fernet.decrypt(mode == 1 ? signedToken(rest) : rest, Fuzz::nowUnixSeconds);
    } catch (const FernetError&) {
    }
    return 0;
}
