/*
 * Holds the measuring helpers the benchmarks share: a per-thread CPU clock, fields read from
 * /proc/self/status, a peak-memory reset and a source file of a given size. PairedFigures collects
 * one (ours, anchor) value per pair with add(), and report() turns them into benchmark counters:
 * the minimum and median of each side after scaling, and of the per-pair ratios.
 */
#include "bench_figures.h"

#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>

namespace
{

// An empty list gives 0, so a report with no pairs yields zero counters.
double minOf(std::vector<double> values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

} // namespace

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        // The name must be followed directly by ':', so "VmRSS" can't match a longer field that
        // starts with it; stol skips the spaces and stops at " kB", so "VmRSS:   1234 kB" gives
        // 1234.
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::stol(line.substr(length + 1));
    }
    return -1;
}

void resetPeakMemory()
{
    // Freed heap goes back to the system first, so the reset peak starts from the memory actually
    // in use.
    malloc_trim(0);
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5"; // resets VmHWM to the current RSS
}

void PairedFigures::add(double ours, double anchor)
{
    ours_.push_back(ours);
    anchors_.push_back(anchor);
}

void PairedFigures::report(benchmark::State& state, const std::string& ratio, const std::string& ours,
                           const std::string& anchor, double scale) const
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours_.size(); ++i)
        ratios.push_back(anchors_[i] > 0 ? ours_[i] / anchors_[i] : 0.0);
    std::vector<double> scaledOurs;
    std::vector<double> scaledAnchors;
    for (size_t i = 0; i < ours_.size(); ++i) {
        scaledOurs.push_back(ours_[i] * scale);
        scaledAnchors.push_back(anchors_[i] * scale);
    }
    state.counters[ours + "_min"] = minOf(scaledOurs);
    state.counters[ours + "_median"] = medianOf(scaledOurs);
    state.counters[anchor + "_min"] = minOf(scaledAnchors);
    state.counters[anchor + "_median"] = medianOf(scaledAnchors);
    state.counters[ratio + "_min"] = minOf(ratios);
    state.counters[ratio + "_median"] = medianOf(ratios);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool writePatternFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(1024 * 1024, '\0');
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char(i * 131 % 251);
    // Only whole 1 MiB chunks are written, so the size is rounded up: a size of 1.5 MiB writes 2
    // MiB.
    for (qint64 written = 0; written < size; written += chunk.size()) {
        if (file.write(chunk) != chunk.size())
            return false;
    }
    return true;
}
