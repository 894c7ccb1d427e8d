/*
 * Tests the pure helpers of the USB command protocol and the recording file writer. splitMultiples
 * divides a recording into parts made of whole 64-byte packets and puts the leftover bytes on the
 * last part. int32FromBytes reads the length field. RecordingFileWriter hashes what it writes and
 * replaces the target file only on commit.
 */
#include "services/custom/recording_file_writer.h"
#include "services/custom/usb_command_session.h"
#include "services/custom/usb_exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

TEST(UsbCommandSession, SplitsARecordingIntoWholePacketsWithTheRemainderLast)
{
    struct Case {
        qint64 n;
        int k;
        QList<qint64> sizes;
    };
    // Worked example: 1048600 is 16384 packets of 64 plus 24 bytes; the packets split 8192 and
    // 8192, giving 524288 and 524288 + 24 = 524312. For 2097151, 32767 packets split 16384 and
    // 16383, and the last part gains the 63 spare bytes: 1048576 and 1048575.
    const Case cases[] = {
        {1048576, 2, {524288, 524288}},
        {1048600, 2, {524288, 524312}},
        {3000000, 3, {1000000, 1000000, 1000000}},
        {2097151, 2, {1048576, 1048575}},
        // 3145791 = 49152 packets of 64 plus 63: the larger parts first, the 63 bytes on the last.
        {3145791, 4, {786432, 786432, 786432, 786495}},
        {1048639, 2, {524288, 524351}},
        {100, 1, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const QList<qint64> sizes = UsbCommandSession::splitMultiples(c.n, c.k);
        EXPECT_EQ(sizes, c.sizes);
        // Whatever the split, the parts must add back up to the full length.
        EXPECT_EQ(std::accumulate(sizes.cbegin(), sizes.cend(), qint64(0)), c.n);
    }
    // Plain split puts larger parts first and pads with zero when there are more parts than bytes;
    // zero parts is rejected.
    EXPECT_EQ(UsbCommandSession::split(7, 3), (QList<qint64>{3, 2, 2}));
    EXPECT_EQ(UsbCommandSession::split(2, 3), (QList<qint64>{1, 1, 0}));
    EXPECT_THROW(UsbCommandSession::split(5, 0), std::invalid_argument);
}

TEST(UsbCommandSession, ReadsTheLengthFieldAsSignedBigEndian)
{
    struct Case {
        QByteArray bytes;
        qint32 value;
    };
    // Only the first four bytes count, most significant first, as a signed value: 00 10 00 18 is
    // 1048576 + 24 = 1048600, and a set top bit gives a negative number.
    const Case cases[] = {
        {QByteArray::fromHex("00000000"), 0},
        {QByteArray::fromHex("00000001"), 1},
        {QByteArray::fromHex("00100018"), 1048600},
        {QByteArray::fromHex("7fffffff"), 2147483647},
        {QByteArray::fromHex("80000000"), -2147483647 - 1},
        {QByteArray::fromHex("fffffffb"), -5},
        {QByteArray::fromHex("0000010099"), 256}, // bytes after the fourth are not part of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(UsbCommandSession::int32FromBytes(c.bytes), c.value);
    }
    for (const QByteArray& tooShort : {QByteArray(), QByteArray::fromHex("000001")}) {
        try {
            UsbCommandSession::int32FromBytes(tooShort);
            ADD_FAILURE() << "no error for " << tooShort.size() << " bytes";
        } catch (const UsbException& e) {
            // Fewer than four bytes throw, and the message carries the number of bytes received.
            EXPECT_EQ(e.message(), QStringLiteral("Failed to get dataSize: got %1 bytes.").arg(tooShort.size()));
        }
    }
}

TEST(RecordingFileWriter, HashesWhatItWritesAndReplacesTheFileOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("recording.asi");
    {
        // A file already exists at the target, so the test can see whether the writer replaced it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        RecordingFileWriter writer(path);
        writer.append("ab", 2);
        writer.append("c", 1);
        EXPECT_EQ(writer.size(), 3);
        // The digest covers everything appended across calls, so "ab" then "c" hashes the same as
        // "abc".
        EXPECT_EQ(writer.digest().toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        // Not committed: the old file stays and no temporary file is left.
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old");
    file.close();
    // Listing hidden files too shows that the writer left no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"recording.asi"});

    RecordingFileWriter writer(path);
    writer.append("abc", 3);
    writer.digest();
    writer.commit();
    // The earlier close allows reopening to read what commit put in place.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "abc");
}

TEST(RecordingFileWriter, AFileThatCannotBeCreatedFailsAtOnce)
{
    QTemporaryDir dir;
    // The constructor throws when the file cannot be created, before anything is appended.
    EXPECT_THROW(RecordingFileWriter(dir.filePath("missing/recording.asi")), std::runtime_error);
}
