/*
 * Checks isFirmwarePackage on a real package and on broken variants: only a readable zip with
 * manifest.json at its root passes.
 */
#include "features/main/data/utils/is_firmware_package.h"

#include "support/file_contents.h"

#include <QtEndian>

#include <gtest/gtest.h>

TEST(IsFirmwarePackage, OnlyAZipWithAManifestAtItsRootIsAPackage)
{
    const QByteArray package =
        readFile(qEnvironmentVariable("TAVRICK_TEST_SOURCE_DIR") + QStringLiteral("/data/dfu_package.zip"));
    ASSERT_FALSE(package.isEmpty());
    QByteArray manifestRenamed = package;
    // Both names are 13 bytes, so every size and offset stays valid and only the name differs.
    manifestRenamed.replace("manifest.json", "manifest.txt_");
    QByteArray directoryElsewhere = package;
    // Overwrites the 4-byte central-directory offset, 16 bytes into the end record that starts
    // with PK\x05\x06, with a value far past the data.
    qToLittleEndian<quint32>(0xfffffff0, directoryElsewhere.data() + directoryElsewhere.lastIndexOf("PK\x05\x06") + 16);

    const struct {
        const char* name;
        QByteArray bytes;
        bool isPackage;
    } cases[] = {
        {"a package of the firmware tool", package, true},
        {"the placeholder that comes with the app", readFile(QStringLiteral(":/assets/firmware/appTavrick-0_16_1.zip")),
         false},
        {"a zip without a manifest", manifestRenamed, false},
        {"cut short", package.left(package.size() - 10), false},
        {"a directory offset past the end", directoryElsewhere, false},
        {"not a zip", QByteArray("manifest.json"), false},
        {"empty", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isFirmwarePackage(c.bytes), c.isPackage);
    }
}
