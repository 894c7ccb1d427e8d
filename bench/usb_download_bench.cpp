// Download of a recording from the simulated sensor, and the recording writer alone.
// Run under the USB emulation: umockdev-wrapper build/bench/usb_download_bench
#include "services/custom/recording_file_writer.h"
#include "services/custom/usb_access/brant_usb.h"
#include "services/custom/usb_access/brant_usb_linux.h"
#include "services/custom/usb_command_session.h"

#include "support/sim_sensor.h"
#include "support/sim_usb_testbed.h"

#include "support/bench_figures.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{

constexpr qint64 megabyte = 1000000;
constexpr qint64 partSize = 1048576;

double peakRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0 / double(megabyte);
}

// The plain floor of a download's own work: SHA-256 of the recording's bytes and writing them to
// a file in 1 MiB parts, flushed to the disk.
void hashAndWrite(const QString& path, const QByteArray& part, qint64 length)
{
    EVP_MD_CTX* hash = EVP_MD_CTX_new();
    EVP_DigestInit_ex(hash, EVP_sha256(), nullptr);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (qint64 written = 0; written < length; written += part.size()) {
        const qint64 n = std::min<qint64>(part.size(), length - written);
        EVP_DigestUpdate(hash, part.constData(), size_t(n));
        if (::write(fd, part.constData(), size_t(n)) != n)
            break;
    }
    ::fsync(fd);
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_DigestFinal_ex(hash, digest, &digestLength);
    EVP_MD_CTX_free(hash);
    benchmark::DoNotOptimize(digest);
}

// One emulated sensor for the whole run: libusb sees only the devices present at its start.
struct Bench {
    SimUsbTestbed testbed;
    SimSensor sensor{testbed};
    Bench()
    {
        BrantUsbLinux::registerWith();
        BrantUsb::init();
    }
};

Bench* bench()
{
    static Bench* instance = SimUsbTestbed::available() ? new Bench : nullptr;
    return instance;
}

// A download runs on the calling thread (the sensor's simulation on threads of its own): that
// thread's CPU time per MB and the throughput over elapsed time, against hashing and writing the
// same bytes, in pairs.
void BM_DownloadFromSimulatedSensor(benchmark::State& state)
{
    Bench* b = bench();
    if (!b) {
        state.SkipWithError("needs the USB emulation: run under umockdev-wrapper");
        return;
    }
    const qint64 length = state.range(0) * megabyte;
    b->sensor.setGeneratedRecording(length);
    const QByteArray part = SimSensor::generatedRecording(0, partSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording.asi"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.asi"));
    const UsbDeviceLocation location{0x1915, 0x5203, 1, QStringLiteral("7")};
    const Logger logger(QStringLiteral("UsbServiceSync-A1B2"));
    PairedFigures cpu;
    PairedFigures throughput;
    int pair = 0;
    for (auto _ : state) {
        double ours = 0;
        double anchor = 0;
        double oursWall = 0;
        double anchorWall = 0;
        runPair(
            pair++,
            [&] {
                const auto start = std::chrono::steady_clock::now();
                const double before = threadCpuSeconds();
                // The recording stays on the sensor, so every iteration downloads it again.
                const qint64 received = UsbCommandSession::download(location, path, {}, logger);
                ours = threadCpuSeconds() - before;
                oursWall = secondsSince(start);
                if (received != length)
                    state.SkipWithError("short download");
            },
            [&] {
                const auto start = std::chrono::steady_clock::now();
                const double before = threadCpuSeconds();
                hashAndWrite(plainPath, part, length);
                anchor = threadCpuSeconds() - before;
                anchorWall = secondsSince(start);
            });
        cpu.add(ours, anchor);
        throughput.add(double(length) / oursWall, double(length) / anchorWall);
    }
    const double megabytes = double(length) / double(megabyte);
    cpu.report(state, "cpu_ratio", "download_thread_cpu_ms_per_MB", "hash_write_cpu_ms_per_MB", 1000.0 / megabytes);
    throughput.report(state, "throughput_ratio", "download_MB_per_s", "hash_write_MB_per_s", 1.0 / double(megabyte));
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}

// Our own part of a download, the recording writer (SHA-256 and file writes of 1 MiB parts, the
// transfer buffer filled once, as libusb would fill it), against hashing and writing the same
// bytes, in pairs.
void BM_RecordingWriter(benchmark::State& state)
{
    const qint64 length = state.range(0) * megabyte;
    const QByteArray part = SimSensor::generatedRecording(0, partSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording.asi"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.asi"));
    PairedFigures cpu;
    int pair = 0;
    for (auto _ : state) {
        double ours = 0;
        double anchor = 0;
        runPair(
            pair++,
            [&] {
                const double before = threadCpuSeconds();
                RecordingFileWriter writer(path);
                for (qint64 written = 0; written < length; written += part.size())
                    writer.append(part.constData(), std::min<qint64>(part.size(), length - written));
                benchmark::DoNotOptimize(writer.digest());
                writer.commit();
                ours = threadCpuSeconds() - before;
            },
            [&] {
                const double before = threadCpuSeconds();
                hashAndWrite(plainPath, part, length);
                anchor = threadCpuSeconds() - before;
            });
        cpu.add(ours, anchor);
    }
    const double megabytes = double(length) / double(megabyte);
    cpu.report(state, "cpu_ratio", "writer_cpu_ms_per_MB", "hash_write_cpu_ms_per_MB", 1000.0 / megabytes);
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}

} // namespace

// Peak memory is a high-water mark: the smaller download runs first, so an unchanged peak
// after the larger one shows that memory does not grow with the recording.
BENCHMARK(BM_DownloadFromSimulatedSensor)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseRealTime();
BENCHMARK(BM_RecordingWriter)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(6);
