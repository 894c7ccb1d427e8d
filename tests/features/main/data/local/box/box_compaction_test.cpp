/*
 * Checks compaction of a box file: rewriting it with only its live frames once enough overwritten
 * and removed frames have piled up. Tests lay down exact files from frames encoded by the
 * fixture's own codec, open them through a lazily built BoxStore, and reset the store to see what
 * a later open finds. A fault hook in BoxOptions makes a single compaction step throw. The box
 * must then keep its data, leave no temporary file and go on working.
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

namespace
{

// Zero-pads to five digits ("k00007"), so the text order of keys matches numeric order for i below
// 100000.
BoxKey keyOf(int i)
{
    return BoxKey(QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0')));
}

// An upload record whose id and file name come from i and whose status varies; equal arguments
// give equal values, which the expectations rely on.
BoxValue uploadValue(int i, const char* status)
{
    return BoxValue::record(UploadDb{QString::number(i), "S1", "a1", QString::number(i) + ".asi", "2024-03-05T14:07:09",
                                     QString::fromLatin1(status)});
}

class BoxCompactionTest : public ::testing::Test
{
protected:
    // registry_ gets the same adapters as the store, so frame() encodes records exactly as the box
    // does.
    void SetUp() override
    {
        directory_ = dir_.path() + "/boxes";
        registerDbAdapters(registry_);
    }
    // Built on first use and rebuilt after store_.reset(), so options_ and files placed on disk
    // take effect at the next open; the store's own registry needs the record adapters before
    // records are read.
    BoxStore& store()
    {
        if (!store_) {
            store_ = std::make_unique<BoxStore>(directory_, options_);
            registerDbAdapters(store_->adapters());
        }
        return *store_;
    }
    QString mainFile() const { return directory_ + "/uploads.box"; }
    // The temporary file a compaction writes before it replaces the main file.
    QString compactionFile() const { return directory_ + "/uploads.boxc"; }
    // Bytes of one unencrypted frame as a box would append it; a nullopt value encodes a deletion.
    QByteArray frame(const BoxKey& key, const std::optional<BoxValue>& value) const
    {
        return BoxFrameCodec(registry_, nullptr).encode(key, value);
    }

    QTemporaryDir dir_;
    QString directory_;
    BoxAdapterRegistry registry_;
    BoxOptions options_;
    std::unique_ptr<BoxStore> store_;
};

} // namespace

// The cases fit compaction only when dead frames exceed both 60 and 15 percent of the live count.
// At 100 live it is 60 against 61 dead; at 61 dead, 406 live (limit 60.9) compacts and 407 (61.05)
// does not; at 1000 live it is 150 against 151.
TEST_F(BoxCompactionTest, CompactsOnlyPastBothThresholds)
{
    const struct {
        int live;
        int dead; // after the triggering write
        bool compacts;
    } cases[] = {
        {100, 60, false}, {100, 61, true},    {406, 61, true},   {407, 61, false},
        {1, 61, true},    {1000, 150, false}, {1000, 151, true}, {1, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.live << " live, " << c.dead << " dead");
        // Each case starts with no store holding the directory and no leftover file.
        store_.reset();
        QDir(directory_).removeRecursively();
        QDir().mkpath(directory_);
        // Every key once, then dead - 1 overwrites of the first key.
        QByteArray bytes;
        // One live frame per key, so the box opens with c.live entries.
        for (int i = 0; i < c.live; ++i)
            bytes += frame(keyOf(i), uploadValue(i, "inProgress"));
        // Each overwrite of key 0 turns its previous frame dead, giving c.dead - 1 dead frames on
        // open.
        for (int i = 0; i < c.dead - 1; ++i)
            bytes += frame(keyOf(0), uploadValue(0, "error"));
        writeFile(mainFile(), bytes);

        Box& box = store().open("uploads");
        ASSERT_EQ(box.deadFrameCount(), c.dead - 1);
        // This put adds the last dead frame, reaching c.dead, and the compaction decision is made
        // here.
        box.put(keyOf(0), uploadValue(0, "success"));
        // A compaction leaves no dead frames; otherwise the count stands at c.dead.
        EXPECT_EQ(box.deadFrameCount(), c.compacts ? 0 : c.dead);
        EXPECT_EQ(box.size(), c.live);
        EXPECT_EQ(box.get(keyOf(0)), uploadValue(0, "success"));
    }
}

TEST_F(BoxCompactionTest, CompactedFileHoldsTheLiveFramesInTheirOldOrder)
{
    Box& box = store().open("uploads");
    QMap<int, QByteArray> lastFrame; // by key, the frame that stays live
    QList<int> order;                // keys in the order of their live frames
    // 40 keys, each with one live frame and no dead ones.
    for (int i = 0; i < 40; ++i) {
        box.put(keyOf(i), uploadValue(i, "inProgress"));
        lastFrame[i] = frame(keyOf(i), uploadValue(i, "inProgress"));
        order.append(i);
    }
    // Update odd keys (their live frame moves to the end), delete some others.
    for (int i = 1; i < 40 && box.deadFrameCount() < 60; i += 2) {
        // Twenty updates here, each leaving one dead frame.
        box.put(keyOf(i), uploadValue(i, "success"));
        lastFrame[i] = frame(keyOf(i), uploadValue(i, "success"));
        order.removeOne(i);
        order.append(i);
    }
    // Removes keys 0, 4, ..., 36: ten removals, which leave 30 live keys.
    for (int i = 0; i < 40 && box.deadFrameCount() < 60; i += 4) {
        box.remove(keyOf(i));
        order.removeOne(i);
    }
    // Twenty updates and ten removals make 30 dead frames, short of what compaction needs.
    ASSERT_EQ(box.deadFrameCount(), 30); // not yet
    // Each round overwrites the key at one of positions 1 to 5 of order and moves it to the end,
    // adding one dead frame, until a put compacts and the count drops to 0; the round limit stops
    // the loop if compaction never comes.
    for (int round = 0; box.deadFrameCount() != 0; ++round) {
        const int i = order.at(round % 5 + 1);
        box.put(keyOf(i), uploadValue(i, round % 2 ? "error" : "success"));
        lastFrame[i] = frame(keyOf(i), uploadValue(i, round % 2 ? "error" : "success"));
        order.removeOne(i);
        order.append(i);
        ASSERT_LT(round, 100);
    }
    // The compacted file must be exactly the last frame of each live key in order: deletion frames
    // and overwritten frames are gone, and the survivors keep their relative order.
    QByteArray expected;
    for (int i : order)
        expected += lastFrame[i];
    EXPECT_EQ(readFile(mainFile()), expected);
    EXPECT_FALSE(QFile::exists(compactionFile()));

    // The compacted box keeps working: appends land after the copied frames and survive reopening.
    box.put(keyOf(99), uploadValue(99, "success"));
    // Taken before the store goes, to compare with what a fresh open reads back.
    const QList<BoxKey> keys = box.keys();
    store_.reset();
    EXPECT_EQ(store().open("uploads").keys(), keys);
    EXPECT_EQ(store().open("uploads").deadFrameCount(), 0);
}

TEST_F(BoxCompactionTest, LeftoverFilesAtOpen)
{
    // Same key in both files with different texts, so the result shows which file won.
    const QByteArray live = frame(BoxKey("a"), BoxValue::text("main"));
    const QByteArray copy = frame(BoxKey("a"), BoxValue::text("compacted"));
    const struct {
        const char* name;
        std::optional<QByteArray> main;
        std::optional<QByteArray> compaction;
        std::optional<BoxValue> expected;
    } cases[] = {
        {"both: the unfinished compaction is dropped", live, copy, BoxValue::text("main")},
        {"only the compaction file: it becomes the box", std::nullopt, copy, BoxValue::text("compacted")},
        {"neither: an empty box is created", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory with no store holding it.
        store_.reset();
        QDir(directory_).removeRecursively();
        QDir().mkpath(directory_);
        if (c.main)
            writeFile(mainFile(), *c.main);
        if (c.compaction)
            writeFile(compactionFile(), *c.compaction);
        Box& box = store().open("uploads");
        EXPECT_EQ(box.get(BoxKey("a")), c.expected);
        EXPECT_TRUE(QFile::exists(mainFile()));
        // Whichever file was used, the open leaves only the main file behind.
        EXPECT_FALSE(QFile::exists(compactionFile()));
    }
}

// Each listed step of a compaction fails once, and every write must still be on disk after a
// reopen.
TEST_F(BoxCompactionTest, AFailingStepLosesNothingAndKeepsTheBoxUsable)
{
    const char* steps[] = {"compact.write", "compact.sync", "compact.rename", "compact.reopen"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        store_.reset();
        QDir(directory_).removeRecursively();
        int failures = 0;
        // Throws only the first time the chosen step is reached, so any later compaction runs
        // without a fault.
        options_.faultHook = [step, &failures](const char* current) {
            if (std::string_view(current) == step && failures++ == 0)
                throw BoxError(std::string("injected failure at ") + step);
        };
        Box& box = store().open("uploads");
        // Alternating keys 0 and 1: 62 puts leave two live frames and 60 dead ones.
        for (int i = 0; i < 62; ++i)
            box.put(keyOf(i % 2), uploadValue(i, "success")); // 60 dead frames
        ASSERT_EQ(box.deadFrameCount(), 60);
        // The 61st dead frame starts a compaction, which hits the fault; the put itself must still
        // succeed and no temporary file may stay.
        EXPECT_NO_THROW(box.put(keyOf(0), uploadValue(100, "error"))); // compaction is attempted here
        EXPECT_EQ(failures, 1);
        EXPECT_FALSE(QFile::exists(compactionFile()));
        // The box still takes writes after the failed compaction.
        box.put(keyOf(2), uploadValue(2, "inProgress"));

        options_.faultHook = nullptr;
        store_.reset();
        Box& reopened = store().open("uploads");
        EXPECT_EQ(reopened.keys(), (QList<BoxKey>{keyOf(0), keyOf(1), keyOf(2)}));
        EXPECT_EQ(reopened.get(keyOf(0)), uploadValue(100, "error"));
        // Key 1 was last written at i = 61.
        EXPECT_EQ(reopened.get(keyOf(1)), uploadValue(61, "success"));
        EXPECT_EQ(reopened.get(keyOf(2)), uploadValue(2, "inProgress"));
    }
}

// Records must come back through their adapters after a reopen, not only as stored bytes.
TEST_F(BoxCompactionTest, StoredRecordsSurviveAReopen)
{
    Box& box = store().open("uploads");
    box.put(BoxKey("user1_u1"), uploadValue(1, "success"));
    box.put(BoxKey("user1_u2"), uploadValue(2, "cancelled"));
    store_.reset();
    Box& reopened = store().open("uploads");
    // recordAs gives null when the value is not an UploadDb, so this checks the kind before
    // reading a field.
    ASSERT_NE(reopened.get(BoxKey("user1_u2"))->recordAs<UploadDb>(), nullptr);
    EXPECT_EQ(reopened.get(BoxKey("user1_u2"))->recordAs<UploadDb>()->status, "cancelled");
    EXPECT_EQ(reopened.get(BoxKey("user1_u1")), uploadValue(1, "success"));
}
