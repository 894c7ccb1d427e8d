// Box store figures: open time per MB against reading and checksumming the same bytes, put
// latency with compactions, and file size over a simulated upload lifecycle.

#include "features/main/data/local/box/box_cipher.h"
#include "features/main/data/local/box/box_frame_codec.h"
#include "features/main/data/local/box/box_store.h"
#include "features/main/data/local/models/db_adapters.h"
#include "features/main/data/local/models/upload_db.h"

#include "support/bench_figures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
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
BENCHMARK(BM_UploadLifecycleFileSize)->Iterations(1)->Unit(benchmark::kMillisecond);
