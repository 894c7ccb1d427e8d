/*
 * Starts the whole app repeatedly in one environment. The first test checks what a first run
 * stores and captures the keychain key. It then signs in and checks that the second start keeps
 * the key, the credentials and the user, and routes to Onboarding. The firmware test plants the
 * bundled placeholder as kept and recorded firmware and checks that the next start drops both. It
 * then puts a real package in the assets directory under the same name and checks that the third
 * start records it and copies its bytes.
 */
#include "features/common/data/local/app_info_store.h"
#include "features/common/data/local/secure_store.h"
#include "features/main/data/local/local_store.h"
#include "services/generic/file_storage_service.h"
#include "support/file_contents.h"
#include "support/qt_printers.h"
#include "support/record_printers.h"
#include "support/start_up_environment.h"
#include "support/whole_app_start.h"

#include <QDir>

#include <gtest/gtest.h>

namespace
{

struct Start : WholeAppStart {
    // Where a kept firmware package is placed in the app support directory.
    QString keptPackage() { return get<FileStorageService>().appSupportFile(QStringLiteral("appTavrick-0_16_1.zip")); }
};

} // namespace

TEST(SecondStart, IsNotAFirstRunAndKeepsTheKeychainKeyAndTheStoredData)
{
    StartUpEnvironment environment;
    const UserCredentials credentials{QStringLiteral("access"), QStringLiteral("refresh"),
                                      QStringLiteral("coach@example.com"),
                                      QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC)};
    const User user{QStringLiteral("acc-1"), QStringLiteral("coach@example.com"), QStringLiteral("Cora"),
                    QStringLiteral("Coach")};
    QString firstKey;
    {
        Start first;
        EXPECT_EQ(first.routes(), QStringList{"LogIn"});
        // What a first run stores: the version code, the flag that spares a new installation the
        // cloud-assignments notice, and no firmware package: only the placeholder came with it.
        const AppInfo info = first.get<AppInfoStore>().get();
        EXPECT_FALSE(info.isFirstTime);
        EXPECT_EQ(info.storedVersionCode, info.currentVersionCode);
        EXPECT_TRUE(first.get<LocalStore>().shownCloudAssignments());
        EXPECT_EQ(first.get<LocalStore>().getFirmwareInfo(), std::nullopt);
        EXPECT_FALSE(QFile::exists(first.keptPackage()));
        firstKey = first.get<SecureStore>().encryptionKey().value_or(QString());
        // An empty key would make the comparison on the second start prove nothing.
        ASSERT_FALSE(firstKey.isEmpty());
        first.get<LocalStore>().signedIn(credentials, user, {});
    }
    Start second;
    EXPECT_EQ(second.get<SecureStore>().encryptionKey(), firstKey) << "the key of the encrypted box is kept";
    EXPECT_EQ(second.get<LocalStore>().getUserCredentials(), credentials);
    EXPECT_EQ(second.get<LocalStore>().getUser(), user);
    EXPECT_EQ(second.routes(), QStringList{"Onboarding"}) << "signed in, onboarding not yet shown";
}

TEST(SecondStart, OnlyARealFirmwarePackageIsKeptAndOneInstalledSinceIsTaken)
{
    StartUpEnvironment environment;
    // The ":/" prefix makes this a Qt resource path, read here for the placeholder's bytes.
    const QString placeholderPath = QStringLiteral(":/assets/firmware/appTavrick-0_16_1.zip");
    const FirmwareInfo recorded{QStringLiteral("0.16.1"), QStringLiteral("appTavrick-0_16_1.zip")};
    {
        Start first;
        ASSERT_EQ(first.get<LocalStore>().getFirmwareInfo(), std::nullopt);
        // As an earlier version left it: the placeholder kept and recorded as firmware.
        writeFile(first.keptPackage(), readFile(placeholderPath));
        first.get<LocalStore>().saveFirmwareInfo(recorded);
    }
    {
        Start second;
        EXPECT_EQ(second.get<LocalStore>().getFirmwareInfo(), std::nullopt);
        EXPECT_FALSE(QFile::exists(second.keptPackage()));
    }
    const QByteArray package =
        readFile(qEnvironmentVariable("TAVRICK_TEST_SOURCE_DIR") + QStringLiteral("/data/dfu_package.zip"));
    // An empty result would mean the test data file was not read.
    ASSERT_FALSE(package.isEmpty());
    ASSERT_TRUE(QDir().mkpath(environment.assetsDir() + QStringLiteral("/assets/firmware")));
    // Same file name as the placeholder, but under the environment's assets directory, where the
    // third start takes it from.
    writeFile(environment.assetsDir() + QStringLiteral("/assets/firmware/appTavrick-0_16_1.zip"), package);

    Start third;
    EXPECT_EQ(third.get<LocalStore>().getFirmwareInfo(), recorded);
    EXPECT_EQ(readFile(third.keptPackage()), package);
}
