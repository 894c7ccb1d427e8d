// Box store figures: open time per MB against reading and checksumming the same bytes, put
// latency with compactions, a put with its flush against writing and flushing the same frame,
// how long the UI thread waits while recordings are written beside, and file size over a
// simulated upload lifecycle. The flush figures are measured in the current directory: run them
// from a directory on the disk to measure (a disk held in memory makes every flush look free).

#include "features/main/data/local/box/box_cipher.h"
#include "features/main/data/local/box/box_frame_codec.h"
#include "features/main/data/local/box/box_store.h"
#include "features/main/data/local/models/db_adapters.h"
#include "features/main/data/local/models/upload_db.h"

#include "support/bench_figures.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

namespace
{

BoxValue upload(int i, const char* status)
{
    const QString id = QStringLiteral("0f4c8a2e-%1-11ee-8c90-0242ac120002").arg(i, 8, 16, QLatin1Char('0'));
    return BoxValue::record(
        UploadDb{id, "A1B2C3", "athlete-1234567", id + ".asi", "2024-03-05T14:07:09", QString::fromLatin1(status)});
}

BoxKey uploadKey(int i)
{
    return BoxKey(QStringLiteral("user-42_%1").arg(i, 8, 10, QLatin1Char('0')));
}

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A box file of `count` uploads; with `deadPercent`, that share of the frames are overwritten ones.
QString boxFile(int count, int deadPercent)
{
    static std::map<std::pair<int, int>, QString> made;
    const auto key = std::make_pair(count, deadPercent);
    if (auto it = made.find(key); it != made.end())
        return it->second;
    const QString dir = benchDir().path() + QStringLiteral("/open_%1_%2").arg(count).arg(deadPercent);
    QDir().mkpath(dir);
    BoxAdapterRegistry registry;
    registerDbAdapters(registry);
    const BoxFrameCodec codec(registry, nullptr);
    QByteArray bytes;
    const int dead = int(qint64(count) * deadPercent / (100 - deadPercent));
    for (int i = 0; i < dead; ++i)
        bytes += codec.encode(uploadKey(i % count), upload(i, "inProgress"));
    for (int i = 0; i < count; ++i)
        bytes += codec.encode(uploadKey(i), upload(i, "success"));
    QFile file(dir + "/uploads.box");
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    made[key] = dir;
    return dir;
}

// The floor for an open: read the same file and check every frame's checksum.
quint32 readAndChecksum(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray data = file.readAll();
    qsizetype offset = 0;
    quint32 ok = 0;
    while (data.size() - offset >= 8) {
        const quint32 length = qFromLittleEndian<quint32>(data.constData() + offset);
        const QByteArrayView frame(data.constData() + offset, length);
        ok += boxChecksum(0, frame.first(length - 4)) == qFromLittleEndian<quint32>(frame.data() + length - 4);
        offset += length;
    }
    return ok;
}

// Opening a box (file cached) against reading and checksumming the same bytes, in pairs: CPU time
// of each per MB and their ratio; and the peak memory the open adds, against the file size. Freed
// memory goes back to the system before each open, so its page faults count against it.
void BM_OpenBoxAgainstReadAndChecksum(benchmark::State& state)
{
    const QString dir = boxFile(int(state.range(0)), int(state.range(1)));
    const QString path = dir + "/uploads.box";
    const qint64 fileBytes = QFile(path).size();
    PairedFigures cpu;
    PairedFigures memory;
    int pair = 0;
    for (auto _ : state) {
        double openCpu = 0;
        double anchorCpu = 0;
        long peakGrowthKiB = 0;
        auto open = [&] {
            auto store = std::make_unique<BoxStore>(dir);
            registerDbAdapters(store->adapters());
            resetPeakMemory();
            const long before = statusKiB("VmRSS");
            const double start = threadCpuSeconds();
            benchmark::DoNotOptimize(store->open("uploads").size());
            openCpu = threadCpuSeconds() - start;
            peakGrowthKiB = statusKiB("VmHWM") - before;
        };
        auto anchor = [&] {
            const double start = threadCpuSeconds();
            benchmark::DoNotOptimize(readAndChecksum(path));
            anchorCpu = threadCpuSeconds() - start;
        };
        runPair(pair++, open, anchor);
        cpu.add(openCpu, anchorCpu);
        memory.add(double(peakGrowthKiB) * 1024.0, double(fileBytes));
    }
    const double megabytes = double(fileBytes) / 1e6;
    state.counters["MB"] = megabytes;
    cpu.report(state, "cpu_ratio", "open_ms_per_MB", "read_crc_ms_per_MB", 1000.0 / megabytes);
    memory.report(state, "memory_ratio", "open_peak_MB", "file_MB", 1e-6);
}

// Status updates on a box of 10^4 uploads. A put compacts once the dead frames outnumber 15% of
// the live ones, so about one put in 1,500 also compacts.
void BM_PutLatency(benchmark::State& state)
{
    constexpr int uploads = 10000;
    constexpr int puts = 20000;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        BoxStore store(dir.path());
        registerDbAdapters(store.adapters());
        Box& box = store.open("uploads");
        for (int i = 0; i < uploads; i += 1000) {
            QList<std::pair<BoxKey, BoxValue>> batch;
            for (int j = i; j < i + 1000; ++j)
                batch.append({uploadKey(j), upload(j, "inProgress")});
            box.putAll(batch);
        }
        state.ResumeTiming();
        std::vector<double> all;
        std::vector<double> plain;
        int compactions = 0;
        for (int i = 0; i < puts; ++i) {
            const int index = int((quint64(i) * 7919) % uploads);
            const auto start = std::chrono::steady_clock::now();
            box.put(uploadKey(index), upload(index, i % 2 ? "success" : "error"));
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const double micros = std::chrono::duration<double, std::micro>(elapsed).count();
            all.push_back(micros);
            if (box.deadFrameCount() == 0)
                ++compactions;
            else
                plain.push_back(micros);
        }
        std::sort(all.begin(), all.end());
        std::sort(plain.begin(), plain.end());
        auto at = [](const std::vector<double>& v, double q) { return v[size_t(q * double(v.size() - 1))]; };
        state.counters["p50_us"] = at(all, 0.5);
        state.counters["p99_us"] = at(all, 0.99);
        state.counters["max_us"] = all.back();
        state.counters["p99_no_compaction_us"] = at(plain, 0.99);
        state.counters["max_no_compaction_us"] = plain.back();
        state.counters["compactions"] = compactions;
    }
}

// A directory for the flush figures, in the current directory (see the top).
QTemporaryDir flushDir()
{
    return QTemporaryDir(QDir::currentPath() + QStringLiteral("/box-flush-bench-XXXXXX"));
}

// Appends `frame` to the file `fd` ends at `end`, and flushes it: what a store does at the least.
void writeAndFlush(int fd, const QByteArray& frame, off_t& end)
{
    if (::pwrite(fd, frame.constData(), size_t(frame.size()), end) != frame.size() || ::fdatasync(fd) != 0)
        throw std::runtime_error("the anchor's write failed");
    end += frame.size();
}

// One new upload record put, as a sync stores it before the erase, until the wait for its flush
// ends (the flush runs on the store's flusher thread, the wait is this thread's), against
// pwrite and fdatasync of the same frame to a file beside, in pairs: wall time of each.
void BM_PutWithItsFlush(benchmark::State& state)
{
    QTemporaryDir dir = flushDir();
    BoxStore store(dir.path());
    registerDbAdapters(store.adapters());
    Box& box = store.open("uploads");
    runTask(store.flushed());
    const BoxFrameCodec codec(store.adapters(), nullptr);
    const int anchorFile =
        ::open(QFile::encodeName(dir.filePath("anchor.box")).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    off_t anchorEnd = 0;
    PairedFigures wall;
    int pair = 0;
    for (auto _ : state) {
        const int i = pair;
        double ours = 0;
        double anchor = 0;
        const QByteArray frame = codec.encode(uploadKey(i), upload(i, "inProgress"));
        runPair(
            pair++,
            [&] {
                const auto start = std::chrono::steady_clock::now();
                box.put(uploadKey(i), upload(i, "inProgress"));
                runTask(store.flushed());
                ours = secondsSince(start);
            },
            [&] {
                const auto start = std::chrono::steady_clock::now();
                writeAndFlush(anchorFile, frame, anchorEnd);
                anchor = secondsSince(start);
            });
        wall.add(ours, anchor);
    }
    ::close(anchorFile);
    wall.report(state, "ratio", "put_and_flush_us", "pwrite_fdatasync_us", 1e6);
}

// Writes and flushes recordings of 8 MB one after another while it lives, as download workers do.
class RecordingWriter final
{
public:
    explicit RecordingWriter(const QString& path)
        : thread_([this, path = QFile::encodeName(path)] {
              const QByteArray chunk(1 << 20, 'r');
              while (!stop_) {
                  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                  for (int i = 0; i < 8 && !stop_; ++i) {
                      if (::write(fd, chunk.constData(), size_t(chunk.size())) < 0)
                          break;
                  }
                  ::fsync(fd);
                  ::close(fd);
              }
          })
    {
    }
    ~RecordingWriter()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// How long the UI thread is held by the store's writes while recordings are written beside:
// 1,000 status changes of 3 uploads (so that compactions come, which still flush on this thread),
// each a put whose flush goes to the flusher, against the same frames written and flushed right
// here as a store flushing on the UI thread would, in pairs. Reports the longest and the 99th
// percentile wait of each, the longest with a compaction apart.
void BM_UiThreadWaitWhileRecordingsAreWritten(benchmark::State& state)
{
    constexpr int writes = 1000;
    for (auto _ : state) {
        QTemporaryDir dir = flushDir();
        BoxStore store(dir.path());
        registerDbAdapters(store.adapters());
        Box& box = store.open("uploads");
        const BoxFrameCodec codec(store.adapters(), nullptr);
        const int anchorFile = ::open(QFile::encodeName(dir.filePath("anchor.box")).constData(),
                                      O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        off_t anchorEnd = 0;
        for (int i = 0; i < 3; ++i)
            box.put(uploadKey(i), upload(i, "inProgress"));
        const RecordingWriter recordings(dir.filePath("recording.asi"));
        std::vector<double> puts;
        std::vector<double> onUiThread;
        double longestCompaction = 0;
        for (int i = 0; i < writes; ++i) {
            const BoxValue value = upload(i % 3, i % 2 ? "success" : "error");
            const QByteArray frame = codec.encode(uploadKey(i % 3), value);
            runPair(
                i,
                [&] {
                    const auto start = std::chrono::steady_clock::now();
                    box.put(uploadKey(i % 3), value);
                    const double held = secondsSince(start);
                    if (box.deadFrameCount() == 0) // it compacted
                        longestCompaction = std::max(longestCompaction, held);
                    else
                        puts.push_back(held);
                },
                [&] {
                    const auto start = std::chrono::steady_clock::now();
                    writeAndFlush(anchorFile, frame, anchorEnd);
                    onUiThread.push_back(secondsSince(start));
                });
            QCoreApplication::processEvents(); // the flushes' ends, as the event loop takes them
        }
        runTask(store.flushed());
        ::close(anchorFile);
        std::sort(puts.begin(), puts.end());
        std::sort(onUiThread.begin(), onUiThread.end());
        const auto p99 = [](const std::vector<double>& v) { return v[size_t(0.99 * double(v.size() - 1))]; };
        state.counters["put_max_ms"] = puts.back() * 1e3;
        state.counters["put_p99_ms"] = p99(puts) * 1e3;
        state.counters["put_with_compaction_max_ms"] = longestCompaction * 1e3;
        state.counters["flush_on_ui_thread_max_ms"] = onUiThread.back() * 1e3;
        state.counters["flush_on_ui_thread_p99_ms"] = p99(onUiThread) * 1e3;
        state.counters["over_16ms_on_ui_thread"] =
            double(std::count_if(onUiThread.begin(), onUiThread.end(), [](double s) { return s > 0.016; }));
        state.counters["over_16ms_put"] =
            double(std::count_if(puts.begin(), puts.end(), [](double s) { return s > 0.016; }));
    }
}

// 1,000 days: each day 5 new uploads, each updated twice that day, deleted after 14 days.
void BM_UploadLifecycleFileSize(benchmark::State& state)
{
    constexpr int days = 1000;
    constexpr int perDay = 5;
    for (auto _ : state) {
        QTemporaryDir dir;
        BoxStore store(dir.path());
        registerDbAdapters(store.adapters());
        Box& box = store.open("uploads");
        qint64 maxBytes = 0;
        int next = 0;
        for (int day = 0; day < days; ++day) {
            for (int n = 0; n < perDay; ++n, ++next) {
                box.put(uploadKey(next), upload(next, "inProgress"));
                box.put(uploadKey(next), upload(next, "error"));
                box.put(uploadKey(next), upload(next, "success"));
            }
            if (day >= 14) {
                QList<BoxKey> old;
                for (int n = 0; n < perDay; ++n)
                    old.append(uploadKey((day - 14) * perDay + n));
                box.removeAll(old);
            }
            maxBytes = std::max(maxBytes, QFile(box.path()).size());
        }
        state.counters["live_uploads"] = double(box.size());
        state.counters["final_KB"] = double(QFile(box.path()).size()) / 1024.0;
        state.counters["max_KB"] = double(maxBytes) / 1024.0;
    }
}

} // namespace

// Each iteration is one pair; 15 pairs of the largest box keep its figures stable on a busy machine.
BENCHMARK(BM_OpenBoxAgainstReadAndChecksum)
    ->ArgsProduct({{1000, 10000}, {0, 15}})
    ->Iterations(41)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBoxAgainstReadAndChecksum)
    ->ArgsProduct({{100000}, {0, 15}})
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutLatency)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutWithItsFlush)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UiThreadWaitWhileRecordingsAreWritten)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadLifecycleFileSize)->Iterations(1)->Unit(benchmark::kMillisecond);
