#pragma once

#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

// Helpers of the benchmark programs: CPU clocks, peak memory, and figures measured in pairs with
// their anchor.

// Wall seconds since `start`.
double secondsSince(std::chrono::steady_clock::time_point start);
// Writes `size` bytes (rounded up to whole MiB) of a fixed pattern to `path`; false when it cannot.
bool writePatternFile(const QString& path, qint64 size);

// CPU seconds of the calling thread.
double threadCpuSeconds();
// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it is missing.
long statusKiB(const char* field);
// Returns freed heap memory to the system and resets the peak (VmHWM) to the current RSS, so that
// the next peak shows what the next step needs.
void resetPeakMemory();

// Our figure and its anchor, measured in pairs within one run (their order alternating from one
// pair to the next). Reports, as counters, the min and median of each and of their ratio.
class PairedFigures final
{
public:
    void add(double ours, double anchor);
    // Counters "<ours>_min", "<ours>_median", "<anchor>_min", "<anchor>_median" (each multiplied
    // by `scale`), "<ratio>_min" and "<ratio>_median".
    void report(benchmark::State& state, const std::string& ratio, const std::string& ours, const std::string& anchor,
                double scale) const;

private:
    std::vector<double> ours_;
    std::vector<double> anchors_;
};

// Runs `ours` and `anchor` in the order of pair `index`: anchor first in even pairs, ours first in odd ones.
template <typename Ours, typename Anchor> void runPair(int index, Ours&& ours, Anchor&& anchor)
{
    if (index % 2 == 0) {
        anchor();
        ours();
    } else {
        ours();
        anchor();
    }
}
