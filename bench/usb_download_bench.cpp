// Download of a recording from the simulated sensor, and the recording writer alone.
// Run under the USB emulation: umockdev-wrapper build/bench/usb_download_bench
#include "services/custom/recording_file_writer.h"
#include "services/custom/usb_access/brant_usb.h"
#include "services/custom/usb_access/brant_usb_linux.h"
#include "services/custom/usb_command_session.h"

#include "support/sim_sensor.h"
#include "support/sim_usb_testbed.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <ctime>
#include <memory>

namespace {

constexpr qint64 megabyte = 1000000;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double peakRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0 / double(megabyte);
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

void BM_DownloadFromSimulatedSensor(benchmark::State& state)
{
    Bench* b = bench();
    if (!b) {
        state.SkipWithError("needs the USB emulation: run under umockdev-wrapper");
        return;
    }
    const qint64 length = state.range(0) * megabyte;
    b->sensor.setGeneratedRecording(length);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording.asi"));
    const UsbDeviceLocation location{0x1915, 0x5203, 1, QStringLiteral("7")};
    const Logger logger(QStringLiteral("UsbServiceSync-A1B2"));
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        // The recording stays on the sensor, so every iteration downloads it again.
        const qint64 received =
            UsbCommandSession::download(location, path, {}, logger);
        cpu += processCpuSeconds() - before;
        if (received != length)
            state.SkipWithError("short download");
    }
    const double megabytes = double(length) / double(megabyte) * double(state.iterations());
    state.SetBytesProcessed(int64_t(length) * int64_t(state.iterations()));
    state.counters["process_cpu_ms_per_MB"] = cpu * 1000.0 / megabytes;
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}

// Our own part of a download: SHA-256 and file writes of 1 MiB parts (the transfer buffer
// is filled once, as libusb would fill it).
void BM_RecordingWriter(benchmark::State& state)
{
    const qint64 length = state.range(0) * megabyte;
    const QByteArray part = SimSensor::generatedRecording(0, 1048576);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording.asi"));
    for (auto _ : state) {
        RecordingFileWriter writer(path);
        for (qint64 written = 0; written < length; written += part.size())
            writer.append(part.constData(), std::min<qint64>(part.size(), length - written));
        benchmark::DoNotOptimize(writer.digest());
        writer.commit();
    }
    state.SetBytesProcessed(int64_t(length) * int64_t(state.iterations()));
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}

} // namespace

// Peak memory is a high-water mark: the smaller download runs first, so an unchanged peak
// after the larger one shows that memory does not grow with the recording.
BENCHMARK(BM_DownloadFromSimulatedSensor)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordingWriter)->Arg(100)->Unit(benchmark::kMillisecond);
