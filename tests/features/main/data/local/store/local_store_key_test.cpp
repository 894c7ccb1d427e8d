/*
 * Checks how LocalStore gets the key that encrypts stored credentials from the harness keychain:
 * the key's shape, its reuse across opens, its replacement on a first run or when unusable, and
 * how a keychain error is handled. Each test starts from a store opened once, signed in and
 * closed, with its key kept in firstKey and the keychain's write counter reset. Whenever the key
 * is replaced, only the credentials are expected to vanish.
 */
#include "features/main/data/local/store/sample_records.h"

#include "support/local_store_harness.h"
#include "support/record_printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Samples;

namespace
{

// Keychain item name the store keeps its key under; the tests read and plant values there
// directly.
const QString keyItem = QStringLiteral("key.encryption.store.key");

// A store that was used once: signed in, with an assignment, then closed.
class KeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LocalStore& store = harness.open();
        store.signedIn(annCredentials, ann, {athlete("a1", "Zoe", "Moss")});
        store.saveAssignment(assignment("S1", "a1"));
        harness.close();
        // Read after close, so it is the key the store settled on; later checks compare new keys
        // against it.
        firstKey = harness.keychain().items.value(keyItem);
        // Reset so that a later count of 0 shows an open only read the key, and 1 shows exactly
        // one write.
        harness.keychain().writeCount = 0;
    }

    void expectCredentialsGoneAndTheRestKept(LocalStore& store)
    {
        EXPECT_EQ(store.getUserCredentials(), std::nullopt);
        EXPECT_EQ(store.getUser(), ann);
        EXPECT_EQ(store.getAthletes(), QList<Athlete>{athlete("a1", "Zoe", "Moss")});
        EXPECT_EQ(store.getAssignments(), QList<Assignment>{assignment("S1", "a1")});
    }

    LocalStoreHarness harness;
    QString firstKey;
};

bool isWellFormedKey(const QString& text)
{
    // 32 bytes in base64url make 10 full 3-byte groups (40 characters) plus 2 leftover bytes (3
    // characters and one '='), so 43 alphabet characters then '='.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{43}=$"));
    // With AbortOnBase64DecodingErrors a bad character gives a failed result instead of partial
    // bytes, which the test of decoded below rejects.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                             QByteArray::AbortOnBase64DecodingErrors);
    // The pattern rejects '+' and '/' and unpadded text; the size check needs exactly 32 decoded
    // bytes.
    return shape.match(text).hasMatch() && decoded && decoded.decoded.size() == 32;
}

} // namespace

TEST_F(KeyTest, ANewKeyIs32RandomBytesInBase64UrlWithPadding)
{
    EXPECT_TRUE(isWellFormedKey(firstKey)) << firstKey.toStdString();

    // A second harness starts with its own keychain, so two independent stores must come up with
    // distinct keys.
    LocalStoreHarness other;
    other.open();
    const QString otherKey = other.keychain().items.value(keyItem);
    EXPECT_TRUE(isWellFormedKey(otherKey)) << otherKey.toStdString();
    EXPECT_NE(otherKey, firstKey);
}

TEST_F(KeyTest, TheStoredKeyIsReusedAndTheCredentialsAreNotInTheFilesInTheClear)
{
    LocalStore& store = harness.open();
    EXPECT_EQ(store.getUserCredentials(), annCredentials);
    EXPECT_EQ(harness.keychain().writeCount, 0);
    EXPECT_EQ(harness.keychain().items.value(keyItem), firstKey);

    // Scans the raw bytes of every file the store left in its directory, so a plaintext token in
    // any box is caught.
    for (const QFileInfo& file : QDir(harness.dir()).entryInfoList(QDir::Files)) {
        QFile f(file.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        SCOPED_TRACE(file.fileName().toStdString());
        EXPECT_FALSE(bytes.contains("access-token-of-ann"));
        EXPECT_FALSE(bytes.contains("refresh-token-of-ann"));
    }
}

TEST_F(KeyTest, TheFirstRunDeletesTheLeftOverKeyBeforeMakingANewOne)
{
    // isFirstRun makes the store delete the key left from an earlier installation before
    // generating a new one.
    LocalStore& store = harness.open(/*isFirstRun=*/true);
    EXPECT_EQ(harness.keychain().writeCount, 1);
    const QString newKey = harness.keychain().items.value(keyItem);
    EXPECT_TRUE(isWellFormedKey(newKey));
    EXPECT_NE(newKey, firstKey);
    expectCredentialsGoneAndTheRestKept(store);

    // The new credentials survive the next (ordinary) start.
    store.saveUserCredentials(annCredentials);
    harness.close();
    // An ordinary open must reuse the key written above, or the credentials just saved would not
    // decrypt.
    EXPECT_EQ(harness.open().getUserCredentials(), annCredentials);
}

TEST_F(KeyTest, AFirstRunWithoutALeftOverKeyStillStarts)
{
    // With nothing to delete, the first run must still create a key rather than fail.
    harness.keychain().items.clear();
    LocalStore& store = harness.open(/*isFirstRun=*/true);
    EXPECT_TRUE(isWellFormedKey(harness.keychain().items.value(keyItem)));
    expectCredentialsGoneAndTheRestKept(store);
}

TEST_F(KeyTest, AKeyThatCannotBeUsedCountsAsMissing)
{
    // Each case leaves the item missing or holding text that cannot be a key: not base64, 16 bytes
    // (24 characters ending "=="), 33 bytes (44 characters, no padding) or empty.
    const struct {
        const char* name;
        std::optional<QString> stored; // absent: the item is gone
    } cases[] = {
        {"lost", std::nullopt},
        {"notBase64", QStringLiteral("this is not a key!")},
        {"tooShort", QString::fromLatin1(QByteArray(16, '\x7f').toBase64(QByteArray::Base64UrlEncoding))},
        {"tooLong", QString::fromLatin1(QByteArray(33, '\x7f').toBase64(QByteArray::Base64UrlEncoding))},
        {"empty", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            harness.keychain().items.insert(keyItem, *c.stored);
        else
            harness.keychain().items.remove(keyItem);

        LocalStore& store = harness.open();
        const QString replacement = harness.keychain().items.value(keyItem);
        EXPECT_TRUE(isWellFormedKey(replacement)) << replacement.toStdString();
        // firstKey is the previous good key here, so reusing it would fail this check.
        EXPECT_NE(replacement, firstKey);
        expectCredentialsGoneAndTheRestKept(store);

        // Back to a state that holds credentials under a good key for the next case.
        store.saveUserCredentials(annCredentials);
        harness.close();
        // Refreshed so the next case compares against the key the store just settled on.
        firstKey = harness.keychain().items.value(keyItem);
    }
}

TEST_F(KeyTest, AKeychainErrorNeverReplacesTheStoredKey)
{
    // With failing set, open must throw rather than treat the error as a missing key and write a
    // new one.
    harness.keychain().failing = true;
    EXPECT_THROW(harness.open(), KeychainError);
    EXPECT_EQ(harness.keychain().writeCount, 0);
    EXPECT_EQ(harness.keychain().items.value(keyItem), firstKey);

    harness.keychain().failing = false;
    // The untouched old key still decrypts the credentials once the keychain works again.
    EXPECT_EQ(harness.open().getUserCredentials(), annCredentials);
}

TEST_F(KeyTest, AFailureToDeleteOnTheFirstRunStopsTheStart)
{
    harness.keychain().failing = true;
    // A failed delete of the leftover key aborts the open, leaving the old key in place.
    EXPECT_THROW(harness.open(/*isFirstRun=*/true), KeychainError);
    EXPECT_EQ(harness.keychain().items.value(keyItem), firstKey);
}
