/*
 * Checks that a key written through one SecureStore is seen, replaced and deleted through another
 * on the same keychain service name, so the value lives in the Secret Service rather than in
 * either object; skipped without a D-Bus session.
 */
#include "features/common/data/local/qt_keychain.h"
#include "features/common/data/local/secure_store.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

namespace
{

bool secretServiceRunning()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace

TEST(QtKeychain, KeyRoundTripsThroughTheSecretService)
{
    if (!secretServiceRunning())
        GTEST_SKIP() << "no D-Bus session with a Secret Service";
    SecureStore store(std::make_unique<QtKeychain>(QStringLiteral("tavrick-sync-test")));
    // Clears any key left in the shared entry so the first check starts from nothing.
    runTask(store.deleteEncryptionKey());
    EXPECT_FALSE(runTask(store.hasEncryptionKey()));

    runTask(store.persistEncryptionKey("AAAAkey="));
    SecureStore other(std::make_unique<QtKeychain>(QStringLiteral("tavrick-sync-test")));
    EXPECT_TRUE(runTask(other.hasEncryptionKey()));
    EXPECT_EQ(other.encryptionKey(), "AAAAkey=");

    runTask(other.persistEncryptionKey("BBBBkey="));
    EXPECT_TRUE(runTask(store.hasEncryptionKey()));
    EXPECT_EQ(store.encryptionKey(), "BBBBkey=");

    runTask(store.deleteEncryptionKey());
    EXPECT_FALSE(runTask(other.hasEncryptionKey()));
}
