// Saving a copy of a large recording (LauncherService::saveFile) against a plain chunked read +
// write + fsync of the same file on one thread, in pairs: wall time of the copy, and the longest
// time the UI thread went without running its event loop meanwhile, seen by a 5 ms timer on it.
// The anchor runs on the calling thread, as the copy did before it moved to a worker: its whole
// duration is what the window would have stalled.
#include "services/generic/launcher_service.h"
#include "support/fake_file_dialogs.h"

#include "support/bench_figures.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace
{

using Steady = std::chrono::steady_clock;

// The anchor: the same copy done plainly on this thread.
bool plainCopy(const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    for (qint64 read = 0; (read = in.read(chunk.data(), chunk.size())) > 0;) {
        if (out.write(chunk.constData(), read) != read)
            return false;
    }
    return out.flush() && ::fsync(out.handle()) == 0;
}

// Longest gap between two ticks of a 5 ms timer on the calling thread, from start() until now.
class StallMeter final
{
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
    }
    void start()
    {
        longest_ = 0;
        last_ = Steady::now();
        timer_.start();
    }
    double stopSeconds()
    {
        tick();
        timer_.stop();
        return longest_;
    }

private:
    void tick()
    {
        const Steady::time_point now = Steady::now();
        longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }
    QTimer timer_;
    Steady::time_point last_;
    double longest_ = 0;
};

void BM_SaveCopyAgainstPlainCopy(benchmark::State& state)
{
    const qint64 size = state.range(0) * 1024 * 1024;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("recording.asi"));
    const QString target = dir.filePath(QStringLiteral("copy.asi"));
    if (!writePatternFile(source, size)) {
        state.SkipWithError("cannot write the source file");
        return;
    }
    auto dialogs = std::make_shared<FakeFileDialogs>();
    dialogs->saveAnswer = target;
    LauncherService launcher(nullptr, dialogs); // no page is opened here
    StallMeter meter;
    PairedFigures copy;
    double longestStall = 0;
    int pair = 0;
    for (auto _ : state) {
        double ours = 0;
        double anchor = 0;
        runPair(
            pair++,
            [&] {
                QFile::remove(target);
                meter.start();
                const auto start = Steady::now();
                const std::optional<QString> failure = QCoro::waitFor(launcher.saveFile(source));
                ours = secondsSince(start);
                longestStall = std::max(longestStall, meter.stopSeconds());
                if (failure || QFile(target).size() != size)
                    state.SkipWithError(
                        failure.value_or(QStringLiteral("the copy is incomplete")).toStdString().c_str());
            },
            [&] {
                QFile::remove(target);
                const auto start = Steady::now();
                if (!plainCopy(source, target))
                    state.SkipWithError("the plain copy failed");
                anchor = secondsSince(start);
            });
        copy.add(ours, anchor);
    }
    QFile::remove(target);
    state.SetBytesProcessed(state.iterations() * size);
    copy.report(state, "copy_time_ratio", "save_copy_s", "plain_copy_s", 1.0);
    state.counters["longest_ui_stall_ms"] = longestStall * 1000.0;
}
// Six pairs of 200 MiB: each side goes first three times.
BENCHMARK(BM_SaveCopyAgainstPlainCopy)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

} // namespace
