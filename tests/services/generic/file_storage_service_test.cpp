/*
 * Tests FileStorageService's directories, recording names, asset copies, string files, file-name
 * checks and copyFile. The fixture points the external assets environment variable at a temporary
 * directory before init(), so assets written there are found first, and clears it afterwards.
 * FullDisk makes writes fail and LogCapture collects log lines. Together they let the tests check
 * that failed or stopped writes keep the old file and leave no temporary file behind.
 */
#include "services/generic/file_storage_service.h"

#include "support/file_contents.h"
#include "support/full_disk.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace
{

class FileStorageServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before init(), so the service sees the external directory from the start.
        qputenv("TAVRICK_EXTERNAL_ASSETS_DIR", assets_.path().toUtf8());
        files_.init();
    }
    void TearDown() override { qunsetenv("TAVRICK_EXTERNAL_ASSETS_DIR"); }
    // Creates the asset's parent directories first, because asset paths are nested.
    void writeAsset(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(assets_.filePath(path)).path());
        QFile file(assets_.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir assets_;
    FileStorageService files_;
};

} // namespace

TEST_F(FileStorageServiceTest, DirectoriesExistAndDocumentsAreAppSupport)
{
    EXPECT_TRUE(QDir(files_.appSupportDir()).exists());
    EXPECT_TRUE(QDir(files_.tempDir()).exists());
    EXPECT_TRUE(files_.tempDir().endsWith("/inner"));
    // Documents and downloads resolve to the same directory as app support.
    EXPECT_EQ(files_.appDocumentsDir(), files_.appSupportDir());
    EXPECT_EQ(files_.downloadsDir(), files_.appSupportDir());
    EXPECT_EQ(files_.appDocumentsFile("a.csv"), files_.appSupportFile("a.csv"));
    EXPECT_EQ(files_.appSupportFile("a.csv"), files_.appSupportDir() + "/a.csv");
}

TEST_F(FileStorageServiceTest, RecordingNamesAreFreshVersionOneUuids)
{
    // A version 1 UUID has '1' as the first digit of its third group, and every name ends in .asi.
    const QRegularExpression form("^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}\\.asi$");
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString path = files_.randomAppDocumentsFile();
        ASSERT_TRUE(path.startsWith(files_.appDocumentsDir() + "/"));
        const QString name = path.section('/', -1);
        ASSERT_TRUE(form.match(name).hasMatch()) << name.toStdString();
        seen.insert(name);
    }
    // 1000 calls must give 1000 distinct names.
    EXPECT_EQ(seen.size(), 1000);
}

TEST_F(FileStorageServiceTest, AnAssetIsCopiedOnceAndThenReusedAsItIs)
{
    writeAsset("assets/firmware/app-0_16_1.zip", "first");
    const QString copy = files_.saveFileFromAssets("assets/firmware/app-0_16_1.zip");
    // The copy is named after the asset's last path segment.
    EXPECT_EQ(copy, files_.appSupportFile("app-0_16_1.zip"));
    EXPECT_EQ(readFile(copy), "first");

    writeAsset("assets/firmware/app-0_16_1.zip", "changed");
    writeAsset("assets/other/app-0_16_1.zip", "same last segment");
    // Once the copy exists it is returned as is: neither a changed asset nor another asset with
    // the same last segment replaces it.
    EXPECT_EQ(files_.saveFileFromAssets("assets/firmware/app-0_16_1.zip"), copy);
    EXPECT_EQ(files_.saveFileFromAssets("assets/other/app-0_16_1.zip"), copy);
    EXPECT_EQ(readFile(copy), "first");
}

TEST_F(FileStorageServiceTest, AMissingAssetFailsAndLeavesNothingBehind)
{
    EXPECT_THROW(files_.saveFileFromAssets("assets/executables/tool"), std::runtime_error);
    EXPECT_FALSE(QFile::exists(files_.appSupportFile("tool")));
    // Nothing, not even a partial file, is created for an asset that cannot be read.
    EXPECT_EQ(QDir(files_.appSupportDir()).entryList(QDir::Files), QStringList{});
}

TEST_F(FileStorageServiceTest, StringFilesReplaceEarlierContent)
{
    files_.saveFileFromString("one,two\r\n", "x-assignments.csv");
    // The second save overwrites the first, and the text is stored as UTF-8.
    const QString path = files_.saveFileFromString("Sensor name\r\n\u00e9", "x-assignments.csv");
    EXPECT_EQ(readFile(path), QString("Sensor name\r\n\u00e9").toUtf8());
}

TEST_F(FileStorageServiceTest, NamesFromOutsideCannotLeaveTheDirectory)
{
    // Separators, dot names, the empty name and an embedded NUL are all rejected, both by the
    // check and by each method that takes a name.
    for (const QString& name : {QString("../escape.csv"), QString("a/b.csv"), QString(".."), QString("."), QString(""),
                                QString("a") + QChar(0) + "b"}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(FileStorageService::isPlainFileName(name));
        EXPECT_THROW(files_.saveFileFromString("x", name), std::invalid_argument);
        EXPECT_THROW(files_.appSupportFile(name), std::invalid_argument);
    }
    // A leading dot or spaces still make a plain name.
    EXPECT_TRUE(FileStorageService::isPlainFileName(".hidden"));
    EXPECT_TRUE(FileStorageService::isPlainFileName("Ann Lee-assignments.csv"));
}

TEST_F(FileStorageServiceTest, AnAssetInstalledBesideTheAppTakesPrecedenceOverTheBundledOne)
{
    // A real firmware package installed in the external assets directory replaces the bundled
    // placeholder; without one, a fresh installation starts with the placeholder.
    const QString asset = "assets/firmware/appTavrick-0_16_1.zip";
    writeAsset(asset, "installed package");
    const QString copy = files_.saveFileFromAssets(asset);
    EXPECT_EQ(readFile(copy), "installed package");

    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(QFile::remove(assets_.filePath(asset)));
    // With neither the external asset nor a copy present, the bundled asset is copied; zip files
    // start with "PK".
    EXPECT_TRUE(readFile(files_.saveFileFromAssets(asset)).startsWith("PK")) << "the bundled package is a zip file";
}

TEST_F(FileStorageServiceTest, OnlyAnAcceptedAssetIsKeptAndADifferentOneReplacesTheCopy)
{
    // Only bytes that start with "real" count as accepted.
    const auto accepts = [](const QByteArray& bytes) { return bytes.startsWith("real"); };
    const QString asset = "assets/firmware/package.zip";
    const QString copy = files_.appSupportFile("package.zip");
    // kept is empty when no accepted copy remains; its written flag tells whether this call wrote
    // the copy.
    const struct {
        const char* name;
        QByteArray asset;
        QByteArray copyBefore;       // empty: no copy
        std::optional<bool> written; // none: nothing kept
        QByteArray copyAfter;
        bool fullDisk = false; // the copy cannot be written
    } cases[] = {
        {"a rejected asset is not copied", "placeholder", "", std::nullopt, ""},
        {"a rejected copy is removed", "placeholder", "placeholder", std::nullopt, ""},
        {"an accepted asset is copied", "real 1", "", true, "real 1"},
        {"an equal copy is left as it is", "real 1", "real 1", false, "real 1"},
        {"a different accepted asset replaces the copy", "real 2", "real 1", true, "real 2"},
        {"an accepted copy stays beside a rejected asset", "placeholder", "real 1", false, "real 1"},
        {"on a full disk the accepted copy stays", "real 2", "real 1", false, "real 1", true},
        {"on a full disk a rejected copy still goes", "real 2", "placeholder", std::nullopt, "", true},
    };
    // Example: asset "real 2" over copy "real 1" is written and written is true; on a full disk
    // the same write fails, so "real 1" stays and written is false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeAsset(asset, c.asset);
        QFile::remove(copy);
        if (!c.copyBefore.isEmpty())
            writeFile(copy, c.copyBefore);

        LogCapture logs;
        std::optional<FullDisk> full;
        if (c.fullDisk)
            full.emplace();
        // The disk is full only during this call, so the later checks can read the file.
        const std::optional<FileStorageService::KeptFile> kept = files_.keepAcceptedAsset(asset, accepts);
        full.reset();
        // A full disk logs exactly one line for the failed write.
        EXPECT_EQ(logs.lines(QStringLiteral("FileStorageService")).size(), c.fullDisk ? 1 : 0);

        ASSERT_EQ(kept.has_value(), c.written.has_value());
        if (kept) {
            EXPECT_EQ(kept->path, copy);
            EXPECT_EQ(kept->written, *c.written);
        }
        EXPECT_EQ(readFile(copy), c.copyAfter);
        EXPECT_EQ(QFile::exists(copy), !c.copyAfter.isEmpty());
    }
    QFile::remove(copy);
}

TEST(FileStorageCopy, CopiesEveryChunkAndAStoppedCopyKeepsTheOldFile)
{
    QTemporaryDir dir;
    // More than two chunks, not a whole number of them.
    QByteArray bytes(5 * (1 << 19) + 7, Qt::Uninitialized);
    // Byte values depend on position, so a chunk written twice or out of place changes the result.
    // The total size is 5 * 2^19 + 7 = 2621447 bytes.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 % 251);
    const QString source = dir.filePath("recording.asi");
    const QString target = dir.filePath("copy.asi");
    writeFile(source, bytes);
    writeFile(target, "old");

    // Set before the copy starts, so copyFile must stop and throw.
    const std::atomic<bool> stop = true;
    EXPECT_THROW(FileStorageService::copyFile(source, target, &stop), std::runtime_error);
    EXPECT_EQ(readFile(target), QByteArray("old"));
    // Hidden files are listed too, so a leftover temporary file would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"copy.asi", "recording.asi"}))
        << "no temporary file is left";

    // With no stop flag, the whole content must arrive.
    FileStorageService::copyFile(source, target);
    EXPECT_EQ(readFile(target), bytes);
}

TEST_F(FileStorageServiceTest, AWriteThatCannotReachTheDiskFailsAndLeavesTheOldFile)
{
    // Small enough to wait in the write buffer until the file is put in place.
    const QString source = files_.appSupportFile("recording.asi");
    writeFile(source, "a short recording");
    const QString target = files_.appDocumentsFile("kept.csv");
    const struct {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"a copy", [&] { FileStorageService::copyFile(source, target); }},
        {"a text", [&] { files_.saveFileFromString("Sensor name,Athlete ID\n", "kept.csv"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(target, "old");
        {
            // The disk is full only inside this block, so the old file is read afterwards with
            // space available again.
            FullDisk full;
            EXPECT_THROW(c.write(), std::runtime_error);
        }
        EXPECT_EQ(readFile(target), QByteArray("old"));
        // Both writes target kept.csv, because documents files and app support files share one
        // directory.
        EXPECT_EQ(QDir(files_.appSupportDir()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"kept.csv", "recording.asi"}))
            << "no temporary file is left";
    }
}
