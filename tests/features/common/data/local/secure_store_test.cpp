/*
 * Tests SecureStore over an in-memory FakeKeychain holding its one item,
 * "key.encryption.store.key": reading, writing and deleting it, keychain failures raised as
 * KeychainError instead of being read as a missing key, and error text that names the item but
 * never its value. Methods that return a task are driven to completion with runTask;
 * encryptionKey() is called directly.
 */
#include "features/common/data/local/secure_store.h"

#include "support/fake_keychain.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

namespace
{

// The store owns the keychain through a unique_ptr, while the raw pointer stays for inspecting
// items and switching failure on. The pointer is valid as long as the store, since both belong to
// the fixture. `keychain` must be declared before `store` so that it is set when the store is
// built.
struct Fixture {
    Fixture() : keychain(new FakeKeychain), store(std::unique_ptr<Keychain>(keychain)) {}
    FakeKeychain* keychain;
    SecureStore store;
};

} // namespace

TEST(SecureStore, ReadsWritesAndDeletesTheOneItem)
{
    Fixture f;
    EXPECT_FALSE(runTask(f.store.hasEncryptionKey()));
    EXPECT_EQ(f.store.encryptionKey(), std::nullopt);

    runTask(f.store.persistEncryptionKey("k1"));
    EXPECT_EQ(f.keychain->items.value("key.encryption.store.key"), "k1");
    EXPECT_TRUE(runTask(f.store.hasEncryptionKey()));
    EXPECT_EQ(f.store.encryptionKey(), "k1");

    runTask(f.store.deleteEncryptionKey());
    EXPECT_EQ(f.store.encryptionKey(), std::nullopt);
    EXPECT_FALSE(runTask(f.store.hasEncryptionKey()));
    // Deleting what is not there is fine.
    EXPECT_NO_THROW(runTask(f.store.deleteEncryptionKey()));
}

// Once the keychain fails, hasEncryptionKey throws instead of answering false. encryptionKey()
// still returns the stored value, and neither the failed persist nor the failed delete changes it.
TEST(SecureStore, AKeychainErrorIsNeverTakenForAMissingKey)
{
    Fixture f;
    f.keychain->items.insert("key.encryption.store.key", "stored");
    EXPECT_TRUE(runTask(f.store.hasEncryptionKey()));

    f.keychain->failing = true;
    EXPECT_THROW(runTask(f.store.hasEncryptionKey()), KeychainError);
    EXPECT_EQ(f.store.encryptionKey(), "stored");
    EXPECT_THROW(runTask(f.store.persistEncryptionKey("new")), KeychainError);
    EXPECT_THROW(runTask(f.store.deleteEncryptionKey()), KeychainError);
    EXPECT_EQ(f.store.encryptionKey(), "stored");
}

// The thrown text is searched for the item's name, which must appear, and for the value being
// stored, which must not.
TEST(SecureStore, ErrorTextNamesTheItemButNeverTheSecret)
{
    Fixture f;
    f.keychain->failing = true;
    try {
        runTask(f.store.persistEncryptionKey("super-secret-value"));
        FAIL() << "expected KeychainError";
    } catch (const KeychainError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("key.encryption.store.key"), std::string::npos);
        EXPECT_EQ(text.find("super-secret-value"), std::string::npos);
    }
}
