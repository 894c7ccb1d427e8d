// Upload of a large recording to the loopback fake storage: throughput and how much the process's
// peak resident memory grows while the file streams (it must never be read whole).
#include "features/main/data/remote/remote_data_store.h"
#include "support/remote_data_store_harness.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

void resetPeak()
{
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5"; // resets VmHWM to the current RSS
}

void BM_UploadLargeFile(benchmark::State& state)
{
    const qint64 size = state.range(0) * 1024 * 1024;
    SystemClock clock;
    RemoteDataStoreHarness harness(clock);
    harness.cloud.setKeptBodyLimit(0);
    harness.signedIn();
    const QString path = harness.dir.filePath(QStringLiteral("large.asi"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the file");
            return;
        }
        QByteArray chunk(1024 * 1024, '\0');
        for (int i = 0; i < chunk.size(); ++i)
            chunk[i] = char(i * 131 % 251);
        for (qint64 written = 0; written < size; written += chunk.size())
            file.write(chunk);
    }
    RemoteDataStore& store = harness.build();
    long growthKiB = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = statusKiB("VmRSS");
        const auto result = QCoro::waitFor(store.upload(QStringLiteral("Running"), path, QStringLiteral("ath-1"),
                                                         QStringLiteral("KX-1")));
        growthKiB = std::max(growthKiB, statusKiB("VmHWM") - before);
        if (!std::holds_alternative<RemoteResultCase::Stored>(result))
            state.SkipWithError(toString(result).toStdString().c_str());
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["peak_growth_MiB"] = double(growthKiB) / 1024.0;
}

BENCHMARK(BM_UploadLargeFile)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
