/*
 * Tests Fernet, whose tokens are laid out as a version byte, an 8-byte time, a 16-byte IV, the AES
 * ciphertext and a 32-byte HMAC. The checks cover the published vector in both directions, round
 * trips at every padding length, key and IV size checks, and a time window that allows 60 seconds
 * ahead and any age. A table of tampered or truncated tokens must each fail with the single
 * message "Invalid token". A cross-check runs Python's cryptography package as a subprocess and is
 * skipped when python3 or the package is missing.
 */
#include "features/main/data/remote/fernet.h"

#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace
{

// The published Fernet test vector: key, time 1985-10-26T01:20:00-07:00, IV 00..0f, "hello".
const QByteArray vectorKey =
    QByteArray::fromBase64("cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=", QByteArray::Base64UrlEncoding);
constexpr qint64 vectorTime = 499162800;
const QByteArray vectorToken = QByteArray::fromBase64(
    "gAAAAAAdwJ6wAAECAwQFBgcICQoLDA0ODy021cpGVWKZ_eEwCGM4BLLF_5CV9dOPmrhuVUPgJobwOz7JcbmrR64jVmpU4IwqDA==",
    QByteArray::Base64UrlEncoding);

// A fixed IV makes encryption deterministic, so the output can match the vector byte for byte.
QByteArray ivZeroToFifteen()
{
    QByteArray iv;
    for (char i = 0; i < 16; ++i)
        iv.append(i);
    return iv;
}

// 32 ASCII bytes, usable directly as a raw key.
const QByteArray key = "0123456789abcdefghijklmnopqrstuv";
constexpr qint64 now = 1709647620;

// Replaces the token's HMAC with a valid one for its (altered) body.
QByteArray resigned(const QByteArray& keyBytes, QByteArray body)
{
    body += QMessageAuthenticationCode::hash(body, keyBytes.first(16), QCryptographicHash::Sha256);
    return body;
}
// Drops the trailing 32-byte HMAC so the body can be changed and re-signed.
QByteArray withoutMac(const QByteArray& token)
{
    return token.first(token.size() - 32);
}

} // namespace

TEST(Fernet, MatchesThePublishedVectorBothWays)
{
    const Fernet fernet(vectorKey);
    EXPECT_EQ(fernet.encrypt("hello", vectorTime, ivZeroToFifteen()).toHex(), vectorToken.toHex());
    EXPECT_EQ(fernet.decrypt(vectorToken, vectorTime), "hello");
}

TEST(Fernet, RoundTripsEveryPaddingLengthWithAFreshIvEachTime)
{
    const Fernet fernet(key);
    for (int size : {0, 1, 15, 16, 17, 31, 32, 1000}) {
        SCOPED_TRACE(size);
        const QByteArray plaintext(size, 'x');
        const QByteArray first = fernet.encrypt(plaintext, now);
        const QByteArray second = fernet.encrypt(plaintext, now);
        EXPECT_NE(first, second);
        // Padding always adds at least one byte. For size 0: 1 + 8 + 16 + 16 + 32 = 73 bytes; for
        // size 16, a whole extra block gives 32 cipher bytes and 89 in total.
        EXPECT_EQ(first.size(), 1 + 8 + 16 + (size / 16 + 1) * 16 + 32);
        EXPECT_EQ(fernet.decrypt(first, now), plaintext);
        EXPECT_EQ(fernet.decrypt(second, now), plaintext);
    }
}

TEST(Fernet, RefusesKeysThatAreNot32Bytes)
{
    EXPECT_THROW(Fernet(QByteArray(31, 'k')), std::invalid_argument);
    EXPECT_THROW(Fernet(QByteArray(33, 'k')), std::invalid_argument);
    // The IV passed to encrypt must be exactly 16 bytes.
    EXPECT_THROW(Fernet(key).encrypt("x", now, QByteArray(15, '\0')), std::invalid_argument);
}

TEST(Fernet, AcceptsTokensUpToSixtySecondsAheadAndOfAnyAge)
{
    const Fernet fernet(key);
    EXPECT_EQ(fernet.decrypt(fernet.encrypt("a", now + 60), now), "a");
    EXPECT_EQ(fernet.decrypt(fernet.encrypt("a", 0), now), "a");
    // A token ten years old still decrypts; only the future limit is enforced.
    EXPECT_EQ(fernet.decrypt(fernet.encrypt("a", now - 10 * 365 * 86400), now), "a");
}

struct Rejection {
    const char* name;
    QByteArray token;
};

void PrintTo(const Rejection& rejection, std::ostream* os)
{
    *os << rejection.name;
}

class FernetRejection : public testing::TestWithParam<Rejection>
{
};

TEST_P(FernetRejection, FailsWithInvalidToken)
{
    try {
        Fernet(key).decrypt(GetParam().token, now);
        FAIL() << "accepted";
    } catch (const FernetError& error) {
        EXPECT_STREQ(error.what(), "Invalid token");
    }
}

std::vector<Rejection> rejections()
{
    const Fernet fernet(key);
    // 16 plaintext bytes plus a full padding block give two cipher blocks, bytes 25 to 56 of the
    // token.
    const QByteArray good = fernet.encrypt("0123456789abcdef", now, ivZeroToFifteen()); // two cipher blocks
    auto flipped = [&](qsizetype at) {
        QByteArray token = good;
        // Flips the lowest bit, which leaves the token length unchanged.
        token[at] = char(token[at] ^ 0x01);
        return token;
    };
    QByteArray version81 = withoutMac(good);
    // Only the version byte changes and the MAC is made valid, so the version check alone must
    // reject it.
    version81[0] = char(0x81);
    QByteArray farFuture = withoutMac(good);
    // All eight time bytes set to ones put the time beyond the signed 64-bit range.
    farFuture.replace(1, 8, QByteArray::fromHex("ffffffffffffffff"));
    // Version, time and IV: 1 + 8 + 16 = 25 bytes.
    const QByteArray header = good.first(25);
    return {
        {"WrongKey", Fernet(QByteArray(32, 'k')).encrypt("0123456789abcdef", now)},
        {"FlippedVersion", flipped(0)},
        {"FlippedTime", flipped(8)},
        {"FlippedIv", flipped(12)},
        {"FlippedCiphertext", flipped(30)},
        {"FlippedMac", flipped(good.size() - 1)},
        {"Version81Resigned", resigned(key, version81)},
        {"SixtyOneSecondsAhead", fernet.encrypt("x", now + 61)},
        {"TimeBeyondSignedRange", resigned(key, farFuture)},
        {"Empty", QByteArray()},
        {"OnlyVersion", QByteArray(1, char(0x80))},
        {"NoCiphertextResigned", resigned(key, header)},
        {"ShortByOne", good.first(good.size() - 1)},
        {"MisalignedCiphertextResigned", resigned(key, withoutMac(good) + 'x')},
        // The last block is "0123456789abcdef" itself: its final byte is no PKCS#7 padding.
        {"BadPaddingResigned", resigned(key, withoutMac(good).first(25 + 16))},
    };
}

INSTANTIATE_TEST_SUITE_P(Tokens, FernetRejection, testing::ValuesIn(rejections()),
                         [](const auto& info) { return std::string(info.param.name); });

// The reference implementation of Python's `cryptography` package reads our tokens and we read
// its tokens, at a fixed time. One run of the interpreter handles every case.
TEST(FernetCrossCheck, PythonDecryptsOursAndWeDecryptPythons)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // Input lines: "<our token, base64url> <plaintext hex>"; output lines: "<their decryption of
    // ours, hex> <their token of the plaintext, base64url>".
    const QString script = QStringLiteral(R"(
import sys
from cryptography.fernet import Fernet
f = Fernet(sys.argv[1].encode())
now = int(sys.argv[2])
for line in sys.stdin.read().splitlines():
    token, plain = (line.split(' ') + [''])[:2]
    ours = f.decrypt_at_time(token.encode(), ttl=10**10, current_time=now).hex() or '-'
    theirs = f.encrypt_at_time(bytes.fromhex(plain), current_time=now + 60).decode()
    print(ours, theirs)
)");
    const Fernet fernet(key);
    const QList<QByteArray> plaintexts{QByteArray(), QByteArray("[]"), QByteArray(16, 'a'),
                                       QStringLiteral(u"[{\"\u00c41\":\"007\"}]").toUtf8()};
    QByteArray input;
    for (const QByteArray& plaintext : plaintexts)
        input +=
            fernet.encrypt(plaintext, now).toBase64(QByteArray::Base64UrlEncoding) + ' ' + plaintext.toHex() + '\n';

    QProcess process;
    process.start(python, {QStringLiteral("-c"), script,
                           QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding)), QString::number(now)});
    process.write(input);
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60'000));
    const QByteArray errors = process.readAllStandardError();
    // Only a missing cryptography module counts as a skip; any other nonzero exit fails the test
    // below.
    if (process.exitCode() != 0 && errors.contains("No module named 'cryptography'"))
        GTEST_SKIP() << "python3-cryptography is not installed";
    ASSERT_EQ(process.exitCode(), 0) << errors.toStdString();

    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), plaintexts.size());
    for (qsizetype i = 0; i < plaintexts.size(); ++i) {
        SCOPED_TRACE(plaintexts[i].toStdString());
        const QList<QByteArray> fields = lines[i].split(' ');
        ASSERT_EQ(fields.size(), 2);
        // The "-" marker is mapped back to empty hex before comparing.
        EXPECT_EQ(fields[0] == "-" ? QByteArray() : fields[0], plaintexts[i].toHex());
        const auto theirs = QByteArray::fromBase64Encoding(fields[1], QByteArray::Base64UrlEncoding |
                                                                          QByteArray::AbortOnBase64DecodingErrors);
        ASSERT_TRUE(theirs);
        // Python's tokens are dated 60 seconds ahead, so this also checks that the window matches
        // on both sides.
        EXPECT_EQ(fernet.decrypt(*theirs, now), plaintexts[i]);
    }
}
