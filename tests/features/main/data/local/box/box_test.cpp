/*
 * Checks BoxStore and Box end to end on real files. Entries survive a reopen in key order, and
 * watchers hear only of writes that reached the file. A torn or corrupt tail is cut back to the
 * last good frame, but a frame that passes its checksum and cannot be decoded fails the open and
 * leaves the file as it was. Encrypted boxes hide their values and need their key, and a lock file
 * keeps a second store out. The fixture builds its store lazily and resets it to see what a later
 * run would see.
 */
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/box/box_frame_codec.h"
#include "features/main/data/local/box/box_store.h"
#include "features/main/data/local/models/db_adapters.h"
#include "features/main/data/local/models/upload_db.h"
#include "support/file_contents.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

namespace
{

// 32-byte keys, the length encrypted boxes take.
QByteArray key32(char fill)
{
    return QByteArray(32, fill);
}

// A frame with a valid checksum around `body` (key and value), whatever the body holds.
QByteArray sealedFrame(const QByteArray& body)
{
    // Four bytes are kept free for the length. With a 3-byte body, length = 4 + 3 + 4 = 11,
    // counting the length field, the body and the checksum.
    QByteArray frame(4, 0);
    frame += body;
    const quint32 length = quint32(frame.size() + 4);
    for (int i = 0; i < 4; ++i)
        frame[i] = char((length >> (8 * i)) & 0xFF);
    // Seed 0, as plain frames use, so these frames pass the checksum whatever their body holds.
    const quint32 crc = boxChecksum(0, frame);
    for (int i = 0; i < 4; ++i)
        frame.append(char((crc >> (8 * i)) & 0xFF));
    return frame;
}

// A store in a fresh directory, reopened on demand to see what a later run of the app would see.
class BoxStoreTest : public ::testing::Test
{
protected:
    BoxStore& store()
    {
        if (!store_)
            store_ = std::make_unique<BoxStore>(dir_.path() + "/boxes/", options_);
        return *store_;
    }
    // Drops the current store first, so the box is read fresh from disk.
    Box& reopen(const QString& name, const std::optional<QByteArray>& key = std::nullopt)
    {
        store_.reset();
        return store().open(name, key);
    }
    QString path(const QString& file) const { return dir_.path() + "/boxes/" + file; }
    // Clears earlier changes; the connection uses box as its context, so it ends when the box is
    // destroyed.
    QList<BoxChange> record(Box& box)
    {
        changes_.clear();
        QObject::connect(&box, &Box::changed, &box, [this](const BoxChange& change) { changes_.append(change); });
        return {};
    }

    QTemporaryDir dir_;
    BoxOptions options_;
    std::unique_ptr<BoxStore> store_;
    QList<BoxChange> changes_;
};

} // namespace

// Lets gtest print values and keys readably in failures; integer keys carry a "#" so 7 and "7"
// differ.
void PrintTo(const BoxValue& value, std::ostream* os)
{
    *os << value.toString().toStdString();
}
void PrintTo(const BoxKey& key, std::ostream* os)
{
    *os << (key.isInteger() ? "#" : "") << key.toString().toStdString();
}

TEST_F(BoxStoreTest, ValuesSurviveReopenInKeyOrder)
{
    Box& box = store().open("Uploads");
    // Box names are lowercased.
    EXPECT_EQ(box.name(), "uploads");
    const QString surrogate = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, UTF-16 D83D DE00
    const QString replacement = QString::fromUtf8("\xEF\xBF\xBD");   // U+FFFD
    box.putAll({{BoxKey(replacement), BoxValue::integer(1)},
                {BoxKey(surrogate), BoxValue::integer(2)},
                {BoxKey("a"), BoxValue::text("x")},
                {BoxKey("Z"), BoxValue::boolean(true)},
                {BoxKey::integer(10), BoxValue()},
                {BoxKey::integer(2), BoxValue::real(0.5)}});
    box.put(BoxKey("a"), BoxValue::text("y"));
    // Integer keys come first in numeric order, then text keys by UTF-16 code units: "Z" before
    // "a", and the surrogate pair starting D83D before U+FFFD even though its code point is
    // larger.
    const QList<BoxKey> expectedKeys{BoxKey::integer(2), BoxKey::integer(10), BoxKey("Z"),
                                     BoxKey("a"),        BoxKey(surrogate),   BoxKey(replacement)};
    EXPECT_EQ(box.keys(), expectedKeys);

    Box& again = reopen("uploads");
    EXPECT_EQ(again.keys(), expectedKeys);
    EXPECT_EQ(again.get(BoxKey("a")), BoxValue::text("y"));
    // A stored null value is an entry; a missing key gives nullopt.
    EXPECT_EQ(again.get(BoxKey::integer(10)), BoxValue());
    EXPECT_EQ(again.get(BoxKey("missing")), std::nullopt);
    EXPECT_EQ(again.values().front(), BoxValue::real(0.5));
    // The one overwrite of "a" left one dead frame.
    EXPECT_EQ(again.deadFrameCount(), 1);
}

TEST_F(BoxStoreTest, ALeadingByteOrderMarkStaysPartOfKeysAndTexts)
{
    const QString bom(QChar(0xFEFF));
    Box& box = store().open("other");
    box.put(BoxKey(bom + "key"), BoxValue::text(bom + "value"));
    box.put(BoxKey("plain"), BoxValue::text(bom));

    Box& again = reopen("other");
    // "plain" sorts first since 'p' comes before U+FEFF.
    EXPECT_EQ(again.keys(), (QList<BoxKey>{BoxKey("plain"), BoxKey(bom + "key")}));
    EXPECT_EQ(again.get(BoxKey(bom + "key")), BoxValue::text(bom + "value"));
    EXPECT_EQ(again.get(BoxKey("plain")), BoxValue::text(bom));
}

TEST_F(BoxStoreTest, ChangeNoticesFollowSuccessfulWritesOnly)
{
    Box& box = store().open("assignments");
    record(box);
    box.put(BoxKey("k1"), BoxValue::text("v1"));
    box.remove(BoxKey("absent"));
    // Absent and duplicate keys add nothing: only one removal of k1 is announced.
    box.removeAll({BoxKey("absent"), BoxKey("k1"), BoxKey("k1")});
    EXPECT_EQ(changes_, (QList<BoxChange>{{BoxKey("k1"), BoxValue::text("v1")}, {BoxKey("k1"), std::nullopt}}));
    const qint64 sizeAfter = readFile(box.path()).size();

    // A failing append leaves memory, file and watchers as they were.
    changes_.clear();
    box.put(BoxKey("k2"), BoxValue::text("v2"));
    changes_.clear();
    const QByteArray before = readFile(box.path());
    // Fresh options carrying only the hook; the store must be rebuilt for them to apply.
    options_ = {};
    store_.reset();
    options_.faultHook = [](const char* step) {
        if (std::string_view(step) == "append")
            throw BoxError("disk full");
    };
    Box& failing = store().open("assignments");
    record(failing);
    // The batch fails as a whole: neither the new value of k2 nor k3 is kept.
    EXPECT_THROW(failing.putAll({{BoxKey("k2"), BoxValue::text("new")}, {BoxKey("k3"), BoxValue::text("v3")}}),
                 BoxError);
    EXPECT_THROW(failing.remove(BoxKey("k2")), BoxError);
    EXPECT_TRUE(changes_.isEmpty());
    EXPECT_EQ(failing.get(BoxKey("k2")), BoxValue::text("v2"));
    EXPECT_FALSE(failing.contains(BoxKey("k3")));
    // Still only the one dead frame from before, so no failed write was counted.
    EXPECT_EQ(failing.deadFrameCount(), 1);
    EXPECT_EQ(readFile(failing.path()), before);
    // The k2 frame is in before, so the unchanged file still holds it.
    EXPECT_GT(before.size(), sizeAfter);
}

TEST_F(BoxStoreTest, AddUsesTheNextIntegerKeysAndClearStartsAgain)
{
    Box& box = store().open("athletes");
    EXPECT_EQ(box.add({BoxValue::text("a"), BoxValue::text("b"), BoxValue::text("c")}),
              (QList<BoxKey>{BoxKey::integer(0), BoxKey::integer(1), BoxKey::integer(2)}));
    box.remove(BoxKey::integer(2));
    // Removing the highest key does not lower the next key add hands out.
    EXPECT_EQ(box.add({BoxValue::text("d")}), QList<BoxKey>{BoxKey::integer(3)}); // the mark stays
    box.put(BoxKey::integer(40), BoxValue::text("e"));
    // A reopen resumes after the highest integer key on file: 40 gives 41.
    EXPECT_EQ(reopen("athletes").add({BoxValue::text("f")}), QList<BoxKey>{BoxKey::integer(41)});

    // find returns the box already open, without reopening it.
    Box& reopened = *store().find("athletes");
    record(reopened);
    reopened.clear();
    // One removal notice for each of the five keys 0, 1, 3, 40 and 41.
    EXPECT_EQ(changes_.size(), 5);
    EXPECT_TRUE(changes_.front() == (BoxChange{BoxKey::integer(0), std::nullopt}));
    EXPECT_EQ(readFile(reopened.path()).size(), 0);
    // After clear the file is empty and add starts again at 0.
    EXPECT_EQ(reopened.add({BoxValue::text("g")}), QList<BoxKey>{BoxKey::integer(0)});
    EXPECT_EQ(reopen("athletes").keys(), QList<BoxKey>{BoxKey::integer(0)});
}

TEST_F(BoxStoreTest, RefusesKeysTheLayoutCannotHold)
{
    Box& box = store().open("other");
    EXPECT_THROW(box.put(BoxKey(QString(256, 'k')), BoxValue::text("v")), BoxError);
    EXPECT_THROW(box.put(BoxKey(QString(128, QChar(0xE9))), BoxValue::text("v")), BoxError); // 256 UTF-8 bytes
    // 255 UTF-8 bytes is the longest text key accepted.
    box.put(BoxKey(QString(255, 'k')), BoxValue::text("v"));
    box.put(BoxKey::integer(0xFFFFFFFE), BoxValue::text("v"));
    // 0xFFFFFFFF is the last integer key add can hand out; no key follows it.
    EXPECT_EQ(box.add({BoxValue::text("last")}), QList<BoxKey>{BoxKey::integer(0xFFFFFFFF)});
    EXPECT_THROW(box.add({BoxValue::text("past")}), BoxError);
    // Only the three accepted puts and adds are stored.
    EXPECT_EQ(box.size(), 3);
}

TEST_F(BoxStoreTest, TornTailIsCutAtEveryOffsetOfTheLastFrame)
{
    {
        Box& box = store().open("uploads");
        box.put(BoxKey("a"), BoxValue::text("first"));
        box.put(BoxKey("b"), BoxValue::text("second"));
    }
    const QString file = path("uploads.box");
    store_.reset();
    const QByteArray whole = readFile(file);
    // The first frame spans 4 + 3 + 10 + 4 = 21 bytes, which the first byte of the file, the low
    // byte of its little-endian length, must match; the second frame starts at 21.
    const qsizetype lastStart = 4 + 3 + 10 + 4; // the frame of "a"
    ASSERT_EQ(quint8(whole[0]), lastStart);
    // Every cut from the start of the second frame to one byte short of its end.
    for (qsizetype cut = lastStart; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeFile(file, whole.first(cut));
        Box& box = reopen("uploads");
        EXPECT_EQ(box.keys(), QList<BoxKey>{BoxKey("a")});
        // The open cuts the file back to the end of the last good frame.
        EXPECT_EQ(readFile(file).size(), lastStart);
        // New frames go right after that point and survive the next reopen.
        box.put(BoxKey("c"), BoxValue::text("third"));
        EXPECT_EQ(reopen("uploads").keys(), (QList<BoxKey>{BoxKey("a"), BoxKey("c")}));
        store_.reset();
    }
}

TEST_F(BoxStoreTest, BoxesLargerThanOneReadSurviveReopen)
{
    // Frames of many sizes cross the boundaries of the parts an open reads; the last one is
    // larger than a part.
    QList<std::pair<BoxKey, BoxValue>> entries;
    for (quint32 i = 0; i < 400; ++i)
        entries.append({BoxKey::integer(i), BoxValue::bytes(QByteArray(1000 + int(i * 3779 % 9000), char(i)))});
    const BoxValue large = BoxValue::bytes(QByteArray(3 << 20, 'x'));
    qint64 sizeBeforeLarge = 0;
    {
        Box& box = store().open("uploads");
        box.putAll(entries);
        box.put(BoxKey::integer(7), BoxValue::text("overwritten"));
        // The file's size before the large frame, where a cut inside that frame must end up.
        sizeBeforeLarge = QFile(box.path()).size();
        box.put(BoxKey("large"), large);
    }
    std::map<BoxKey, BoxValue> expected(entries.begin(), entries.end());
    expected.insert_or_assign(BoxKey::integer(7), BoxValue::text("overwritten"));
    expected.insert_or_assign(BoxKey("large"), large);
    {
        Box& box = reopen("uploads");
        ASSERT_EQ(box.size(), qsizetype(expected.size()));
        for (const auto& [key, value] : expected)
            EXPECT_EQ(box.get(key), value) << key.toString().toStdString();
        // The one overwrite of key 7 left one dead frame.
        EXPECT_EQ(box.deadFrameCount(), 1);
    }
    // Cut inside the large frame: the open keeps everything before it.
    store_.reset();
    const QString file = path("uploads.box");
    // Drops the last 1000 bytes, which lie inside the 3 MiB frame.
    writeFile(file, readFile(file).chopped(1000));
    Box& box = reopen("uploads");
    EXPECT_EQ(box.size(), qsizetype(expected.size()) - 1);
    EXPECT_FALSE(box.contains(BoxKey("large")));
    EXPECT_EQ(box.get(BoxKey::integer(399)), expected.at(BoxKey::integer(399)));
    EXPECT_EQ(QFile(file).size(), sizeBeforeLarge);
}

TEST_F(BoxStoreTest, CorruptFrameInTheMiddleDropsItAndEverythingAfter)
{
    BoxAdapterRegistry registry;
    const BoxFrameCodec codec(registry, nullptr);
    const QByteArray first = codec.encode(BoxKey("a"), BoxValue::text("1"));
    QByteArray middle = codec.encode(BoxKey("b"), BoxValue::text("2"));
    // Flips one bit of the middle frame, so its checksum fails.
    middle[8] = char(middle[8] ^ 0x40);
    const QByteArray last = codec.encode(BoxKey("c"), BoxValue::text("3"));
    // Creates the store before the file is written into its directory.
    store();
    writeFile(path("uploads.box"), first + middle + last);
    Box& box = store().open("uploads");
    EXPECT_EQ(box.keys(), QList<BoxKey>{BoxKey("a")});
    // The file is cut to the first frame; the valid last frame is lost with the corrupt one.
    EXPECT_EQ(readFile(path("uploads.box")), first);
}

TEST_F(BoxStoreTest, UndecodableFramesFailTheOpenAndLeaveTheFileAlone)
{
    BoxAdapterRegistry registry;
    const BoxFrameCodec codec(registry, nullptr);
    const QByteArray good = codec.encode(BoxKey("a"), BoxValue::text("1"));
    // Frames with a valid checksum around contents that cannot be decoded.
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"unknown key byte", QByteArray::fromHex("020161"
                                                 "00")},
        {"unknown type byte", QByteArray::fromHex("010161"
                                                  "15")},
        {"unregistered record id", QByteArray::fromHex("010161"
                                                       "2701")},
        {"bad UTF-8 in a value", QByteArray::fromHex("010161"
                                                     "0402000000c328")},
        {"bad UTF-8 in a key", QByteArray::fromHex("0101ff"
                                                   "00")},
        {"text longer than the frame", QByteArray::fromHex("010161"
                                                           "04ff00000061")},
        {"list count past the data", QByteArray::fromHex("010161"
                                                         "0affffff7f00")},
        {"non-finite integer", QByteArray::fromHex("010161"
                                                   "01000000000000f07f")},
        {"integer beyond 64 bits", QByteArray::fromHex("010161"
                                                       "010000000000000044")},
        {"trailing bytes", QByteArray::fromHex("010161"
                                               "0000")},
        {"no key at all", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_.reset();
        // Good frames around the bad one show that nothing is dropped or cut.
        const QByteArray bytes = good + sealedFrame(c.body) + good;
        store();
        writeFile(path("uploads.box"), bytes);
        // Unlike a failed checksum, a frame that checks but cannot be decoded fails the whole
        // open.
        EXPECT_THROW(store().open("uploads"), BoxFormatError);
        EXPECT_EQ(readFile(path("uploads.box")), bytes);
        EXPECT_FALSE(QFile::exists(path("uploads.lock"))) << "the failed open must release its lock";
    }
}

TEST_F(BoxStoreTest, ARecordItsAdapterRefusesOpensAndIsRefusedWhenRead)
{
    BoxAdapterRegistry registry;
    registerDbAdapters(registry);
    const BoxFrameCodec codec(registry, nullptr);
    const BoxValue upload = BoxValue::record(UploadDb{"u1", "S1", "a1", "u1.asi", "2024-03-05T14:07:09", "success"});
    const QByteArray before = codec.encode(BoxKey("a"), BoxValue::text("1"));
    const QByteArray after = codec.encode(BoxKey("c"), upload);
    // Frames under key "b" whose value is a record of a known kind in a shape its adapter refuses.
    const struct {
        const char* name;
        QByteArray value;
    } cases[] = {
        {"a required field missing", QByteArray::fromHex("26"
                                                         "01"
                                                         "00040100000075")},
        {"a field of another kind", QByteArray::fromHex("27"
                                                        "02"
                                                        "00040100000031"
                                                        "010301")},
        {"a payload past its announced fields", QByteArray::fromHex("27"
                                                                    "02"
                                                                    "00040100000031"
                                                                    "01040100000032"
                                                                    "ff")},
        {"a tag that is no record", QByteArray::fromHex("22"
                                                        "05"
                                                        "000400000000"
                                                        "010400000000"
                                                        "020400000000"
                                                        "030400000000"
                                                        "040a01000000"
                                                        "0400000000")},
        {"a record inside a list", QByteArray::fromHex("0a01000000"
                                                       "2701"
                                                       "00040100000031")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_.reset();
        // The rebuilt store needs its record adapters again.
        registerDbAdapters(store().adapters());
        // A frame under key "b" followed by a good record under "c".
        const QByteArray bytes = before + sealedFrame(QByteArray::fromHex("010162") + c.value) + after;
        writeFile(path("uploads.box"), bytes);
        Box& box = store().open("uploads");
        // The open succeeds; the refused record fails only when read.
        EXPECT_EQ(box.keys(), (QList<BoxKey>{BoxKey("a"), BoxKey("b"), BoxKey("c")}));
        EXPECT_THROW(box.get(BoxKey("b")), BoxRecordError);
        EXPECT_EQ(box.get(BoxKey("c")), upload);
        EXPECT_EQ(readFile(path("uploads.box")), bytes);

        // A write replaces it like any other entry.
        box.put(BoxKey("b"), upload);
        store_.reset();
        // The rebuilt store needs its record adapters again.
        registerDbAdapters(store().adapters());
        EXPECT_EQ(store().open("uploads").get(BoxKey("b")), upload);
    }
}

TEST_F(BoxStoreTest, DeeplyNestedListsAreRefused)
{
    BoxAdapterRegistry registry;
    const BoxFrameCodec codec(registry, nullptr);
    // An empty list wrapped 100 times: 101 levels, which the encoder writes but the open refuses.
    BoxValue nested = BoxValue::list({});
    for (int i = 0; i < 100; ++i)
        nested = BoxValue::list({nested});
    store();
    writeFile(path("uploads.box"), codec.encode(BoxKey("a"), nested));
    EXPECT_THROW(store().open("uploads"), BoxFormatError);
}

TEST_F(BoxStoreTest, EncryptedBoxKeepsValuesSecretAndNeedsItsKey)
{
    int vectors = 0;
    // Each call returns count bytes, all equal to the call's number, so each vector can be found
    // in the file.
    options_.randomBytes = [&vectors](qsizetype count) { return QByteArray(count, char(vectors++)); };
    {
        Box& box = store().open("user_credentials", key32('k'));
        box.put(BoxKey("credentials"), BoxValue::text("access-token-secret"));
        box.put(BoxKey("credentials"), BoxValue::text("access-token-secret"));
    }
    // Two writes drew two vectors, even for the same value.
    EXPECT_EQ(vectors, 2);
    const QByteArray file = readFile(path("user_credentials.box"));
    EXPECT_FALSE(file.contains("secret"));
    EXPECT_TRUE(file.contains("credentials")); // keys stay in the clear
    // Both vectors are stored in the file.
    EXPECT_TRUE(file.contains(QByteArray(16, char(0))));
    EXPECT_TRUE(file.contains(QByteArray(16, char(1))));

    EXPECT_EQ(reopen("user_credentials", key32('k')).get(BoxKey("credentials")), BoxValue::text("access-token-secret"));

    // Another key fails the checksum of the first frame: the box opens empty and the file is cut.
    EXPECT_EQ(reopen("user_credentials", key32('w')).size(), 0);
    EXPECT_EQ(readFile(path("user_credentials.box")).size(), 0);
    // A 16-byte key is refused.
    EXPECT_THROW(reopen("other", QByteArray(16, 'k')), BoxError);
}

TEST_F(BoxStoreTest, LockFileKeepsASecondOpenerOut)
{
    Box& box = store().open("other");
    EXPECT_TRUE(QFile::exists(path("other.lock")));
    // A second store on the same directory.
    BoxStore second(dir_.path() + "/boxes");
    EXPECT_THROW(second.open("other"), BoxError);
    box.close();
    EXPECT_FALSE(QFile::exists(path("other.lock")));
    // A closed box refuses reads and writes.
    EXPECT_THROW(box.get(BoxKey("k")), BoxError);
    EXPECT_THROW(box.put(BoxKey("k"), BoxValue()), BoxError);
    EXPECT_NO_THROW(second.open("other"));
}

TEST_F(BoxStoreTest, FilesAreCreatedForTheOwnerOnly)
{
    store().open("other").put(BoxKey("k"), BoxValue::text("v"));
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path("other.box")).constData(), &info), 0);
    // Read and write for the owner, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}
