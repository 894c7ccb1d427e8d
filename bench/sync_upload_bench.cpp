// A whole sync of a sensor as the sensors tab runs it: the download from the simulated sensor,
// the upload record kept on disk (the store flushing as the app does), the erase, until the sync's
// success; against the download alone through the command session, in pairs: wall time of each.
// Run under the USB emulation: umockdev-wrapper build/bench/sync_upload_bench
#include "features/main/data/local/local_store.h"
#include "features/main/usecases/sync_upload.h"
#include "services/custom/protocol_service.h"
#include "services/custom/usb_access/brant_usb.h"
#include "services/custom/usb_access/brant_usb_linux.h"
#include "services/custom/usb_command_session.h"
#include "services/custom/usb_device_location.h"
#include "services/custom/usb_service.h"

#include "support/bench_figures.h"
#include "support/run_task.h"
#include "support/sensor_link_services.h"
#include "support/sim_sensor.h"
#include "support/sim_usb_testbed.h"
#include "support/upload_services.h"
#include "support/wait_until.h"

#include <QCoroAsyncGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

namespace
{

constexpr qint64 megabyte = 1000000;

QCoro::Task<bool> synced(QCoro::AsyncGenerator<SyncUploadResult> results)
{
    bool success = false;
    QCORO_FOREACH(const SyncUploadResult& result, results)
    {
        success = std::holds_alternative<SyncUploadResultCase::Success>(result);
    }
    co_return success;
}

// One emulated sensor for the whole run: libusb sees only the devices present at its start.
struct World : SensorLinkServices {
    SimUsbTestbed testbed;
    SimSensor sensor{testbed};
    std::optional<UploadServices> services;
    std::optional<ProtocolService> protocol;
    std::optional<SyncUpload> syncUpload;
    Sensor scanned;

    World()
    {
        initServices();
        // The store flushes on its own thread, as the app's does.
        services.emplace(clock, BoxOptions{});
        services->signIn();
        protocol.emplace(std::make_unique<UsbService>(appInfo, files, clock));
        syncUpload.emplace(*protocol, services->local.files(), services->store, services->uploadFile,
                           services->remote.crash, clock);
        QList<ScanResult> found;
        QObject::connect(&*protocol, &ProtocolService::scanResultsPublished, &*protocol,
                         [&](const QList<ScanResult>& list) { found = list; });
        runTask(protocol->init());
        runTask(protocol->startScan());
        waitUntil([&] { return !found.isEmpty(); });
        scanned.name = found.value(0).name;
        scanned.device = found.value(0).device;
        scanned.athlete = Athlete{QStringLiteral("ath-1"), {}, QStringLiteral("Ada"), QStringLiteral("Lovelace"), {}};
        BrantUsbLinux::registerWith(); // for the anchor's session on this thread
        BrantUsb::init();
    }
};

World* world()
{
    static World* instance = SimUsbTestbed::available() ? new World : nullptr;
    return instance;
}

void BM_WholeSyncAgainstTheDownloadAlone(benchmark::State& state)
{
    World* w = world();
    if (!w) {
        state.SkipWithError("needs the USB emulation: run under umockdev-wrapper");
        return;
    }
    const qint64 length = state.range(0) * megabyte;
    QTemporaryDir dir;
    const QString anchorPath = dir.filePath(QStringLiteral("anchor.asi"));
    const UsbDeviceLocation location = UsbDeviceLocation::of(w->scanned.device.device);
    const Logger logger(QStringLiteral("UsbServiceSync-A1B2"));
    PairedFigures wall;
    int pair = 0;
    for (auto _ : state) {
        double ours = 0;
        double anchor = 0;
        runPair(
            pair++,
            [&] {
                w->sensor.setGeneratedRecording(length); // the sync erases it
                const qsizetype uploads = w->services->store.getUploads().size();
                const auto start = std::chrono::steady_clock::now();
                if (!runTask(synced(w->syncUpload->call(w->scanned))))
                    state.SkipWithError("the sync failed");
                ours = secondsSince(start);
                // Not timed: the upload the sync started ends before the next pair.
                waitUntil([&] {
                    const QList<Upload> all = w->services->store.getUploads();
                    return all.size() > uploads && all.last().status != UploadStatus::inProgress;
                });
            },
            [&] {
                w->sensor.setGeneratedRecording(length);
                const auto start = std::chrono::steady_clock::now();
                if (UsbCommandSession::download(location, anchorPath, {}, logger) != length)
                    state.SkipWithError("short download");
                anchor = secondsSince(start);
            });
        wall.add(ours, anchor);
    }
    wall.report(state, "ratio", "sync_ms", "download_ms", 1e3);
}

} // namespace

BENCHMARK(BM_WholeSyncAgainstTheDownloadAlone)->Arg(1)->Arg(10)->Iterations(10)->Unit(benchmark::kMillisecond);
