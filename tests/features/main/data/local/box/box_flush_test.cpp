/*
 * Checks the background flushing of box files. A write returns once its frame is appended, and its
 * fdatasync runs later. BoxStore::flushed() gives a task that completes only after the flushes
 * asked for so far are done, and that fails if one failed. RecordedBoxFiles logs each file
 * operation, and HeldFlushes blocks every data flush until the test releases it. runTask and the
 * Qt event loop drive the coroutine tasks.
 */
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/box/box_store.h"
#include "support/box_file_layers.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace
{

// Real files whose data flushes wait until the test lets them through, counted.
class HeldFlushes final : public BoxFileSystem
{
public:
    // Counts the call and wakes any awaitAFlush caller, then blocks until release(); the real
    // flush runs after the lock is dropped.
    int fdatasync(int fd) override
    {
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        }
        return BoxFileSystem::fdatasync(fd);
    }
    // Counts every flush that reached this layer, whether it was held or not.
    int dataFlushes()
    {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }
    // Blocks until a flush waits.
    void awaitAFlush()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_ > 0; });
    }
    // One-way: once released, every waiting and later flush goes straight through.
    void release()
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    // Guards waiting_ and released_; changed_ signals both a new waiting flush and the release.
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool released_ = false;
};

// A store with the real flusher on a file layer of the test's.
class BoxFlushTest : public ::testing::Test
{
protected:
    // The new store is built before the old one in store_ is destroyed, so tests reset store_
    // first when reopening the same directory.
    BoxStore& open(std::shared_ptr<BoxFileSystem> files)
    {
        store_ = std::make_unique<BoxStore>(dir_.path(), onFiles(std::move(files)));
        return *store_;
    }

    QTemporaryDir dir_;
    std::unique_ptr<BoxStore> store_;
};

} // namespace

TEST_F(BoxFlushTest, EveryWriteIsFlushedAndANewBoxsDirectoryOnceAtCreation)
{
    const auto files = std::make_shared<RecordedBoxFiles>();
    BoxStore& store = open(files);
    Box& box = store.open("uploads");
    // Waits for the flushes from creating the box: the new file, then its directory once.
    runTask(store.flushed());
    EXPECT_EQ(files->log(), (QStringList{"create uploads.box", "flush directory"}));

    // Every kind of write appends and then flushes the file once.
    const QStringList written{"write uploads.box", "flush uploads.box"};
    const struct {
        const char* name;
        std::function<void()> write;
        QStringList expected;
    } cases[] = {
        {"put", [&] { box.put(BoxKey("a"), BoxValue::text("1")); }, written},
        {"putAll",
         [&] {
             box.putAll({{BoxKey("b"), BoxValue::text("2")}, {BoxKey("c"), BoxValue::text("3")}});
         },
         written},
        {"add", [&] { box.add({BoxValue::text("4")}); }, written},
        {"remove", [&] { box.remove(BoxKey("a")); }, written},
        {"update",
         [&] {
             box.update({BoxKey("b")}, {{BoxKey("d"), BoxValue::text("5")}});
         },
         written},
        {"clear", [&] { box.clear(); }, {"truncate uploads.box", "flush uploads.box"}},
        {"a removal of nothing", [&] { box.remove(BoxKey("absent")); }, {}},
    };
    // Each write's share of the log is compared on its own, after waiting for its flushes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = files->log().size();
        c.write();
        runTask(store.flushed());
        EXPECT_EQ(files->log().mid(before), c.expected);
    }

    // A box that is there already is opened without a flush.
    store_.reset();
    // Only entries after this point belong to reopening the existing box.
    const qsizetype before = files->log().size();
    open(files).open("uploads");
    runTask(store_->flushed());
    EXPECT_EQ(files->log().mid(before), QStringList());
}

TEST_F(BoxFlushTest, AWriteReturnsBeforeItsFlushAndTheWaitEndsOnlyAfterIt)
{
    const auto files = std::make_shared<HeldFlushes>();
    BoxStore& store = open(files);
    Box& box = store.open("uploads");
    box.put(BoxKey("a"), BoxValue::text("1")); // returns while its flush is held
    EXPECT_EQ(box.get(BoxKey("a")), BoxValue::text("1"));
    // Makes sure the flush is blocked in fdatasync before the wait starts, so the wait cannot
    // already be satisfied.
    files->awaitAFlush();

    QCoro::Task<> waiting = store.flushed();
    // One event-loop pass would let the task finish if it did not depend on the held flush.
    QCoreApplication::processEvents();
    EXPECT_FALSE(waiting.isReady());
    files->release();
    runTask(std::move(waiting));
}

TEST_F(BoxFlushTest, AFailedFlushFailsItsWaitAndEveryLaterOne)
{
    const auto files = std::make_shared<RecordedBoxFiles>();
    BoxStore& store = open(files);
    Box& uploads = store.open("uploads");
    Box& other = store.open("other");
    // Both boxes' creation flushes are done before failures are switched on, so only the put's
    // flush fails.
    runTask(store.flushed());
    files->failFlushesOf("uploads.box");

    uploads.put(BoxKey("a"), BoxValue::text("1"));
    try {
        runTask(store.flushed());
        ADD_FAILURE() << "the wait ended as if the write were on disk";
    } catch (const BoxError& error) {
        // The error must name the cause and the file.
        EXPECT_NE(std::string(error.what()).find("Cannot flush"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("uploads.box"), std::string::npos) << error.what();
    }
    // The file may have lost that frame, and the next open would cut everything after it.
    other.put(BoxKey("b"), BoxValue::text("2"));
    // The other box's flush itself succeeds, yet its wait still fails on the earlier failure.
    EXPECT_THROW(runTask(store.flushed()), BoxError);
    // The value stays in memory even though its flush failed.
    EXPECT_EQ(uploads.get(BoxKey("a")), BoxValue::text("1"));
}

TEST_F(BoxFlushTest, AWaitOutlivedByItsStoreNeverResumes)
{
    const auto files = std::make_shared<HeldFlushes>();
    BoxStore& store = open(files);
    store.open("uploads").put(BoxKey("a"), BoxValue::text("1"));
    files->awaitAFlush();
    bool resumed = false;
    // The coroutine runs until it suspends on flushed(); waiting keeps its task alive, so only the
    // store's teardown can end the wait.
    auto waiting = [](BoxStore& store, bool& resumed) -> QCoro::Task<> {
        co_await store.flushed();
        resumed = true; // would touch what is gone with the store
    }(store, resumed);

    files->release();
    store_.reset(); // waits for the flush, whose end goes with the store
    // Several event-loop passes give any queued resumption the chance to run.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(resumed);
}

TEST_F(BoxFlushTest, FlushesAskedForWhileOneRunsAreDoneTogetherEachFileOnce)
{
    const auto files = std::make_shared<HeldFlushes>();
    BoxStore& store = open(files);
    Box& uploads = store.open("uploads");
    Box& other = store.open("other");
    uploads.put(BoxKey("first"), BoxValue::text("1"));
    // The first put's flush is held, so the 20 puts that follow all queue behind it.
    files->awaitAFlush();
    for (int i = 0; i < 10; ++i) {
        uploads.put(BoxKey(QString::number(i)), BoxValue::integer(i));
        other.put(BoxKey(QString::number(i)), BoxValue::integer(i));
    }
    files->release();
    runTask(store.flushed());
    EXPECT_EQ(files->dataFlushes(), 3) << "the first, then each file once for all that came meanwhile";
}
