// One scan tick of the sensor service with 30 unrelated USB devices and 5 sensors attached
// (emulated): how long the UI thread is held up, by the tick itself and by publishing its list,
// and how long a whole tick takes until its list is out. Run under the USB emulation:
//   umockdev-wrapper build/bench/usb_scan_tick_bench
#include "services/custom/usb_service.h"

#include "support/sensor_link_services.h"
#include "support/sim_sensor.h"
#include "support/sim_usb_testbed.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <list>
#include <memory>

namespace
{

using namespace std::chrono_literals;

// libusb sees only the devices present when it starts, so one world serves the whole run.
struct World : SensorLinkServices {
    SimUsbTestbed testbed;
    std::list<SimSensor> devices;
    std::unique_ptr<UsbService> service;
    int lastCount = -1;
    int lists = 0;

    World()
    {
        for (int i = 0; i < 30; ++i)
            devices.emplace_back(testbed, SimUsbDeviceSetup{.busNumber = quint8(1 + i % 3),
                                                            .address = quint8(10 + i),
                                                            .vendorId = 0x046D,
                                                            .productId = quint16(0xC500 + i),
                                                            .product = QStringLiteral("Unrelated %1").arg(i)});
        for (int i = 0; i < 5; ++i)
            devices.emplace_back(testbed, SimUsbDeviceSetup{.busNumber = quint8(4 + i % 2),
                                                            .address = quint8(50 + i),
                                                            .product = QStringLiteral("Tavrick_S%1").arg(i)});
        initServices();
        service = std::make_unique<UsbService>(appInfo, files, clock);
        QCoro::waitFor(service->init());
        QObject::connect(service.get(), &UsbService::scanResultsPublished, service.get(),
                         [this](const QList<UsbScanResult>& list) {
                             lastCount = int(list.size());
                             ++lists;
                         });
        QCoro::waitFor(service->startScan());
        while (lists == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

World* world()
{
    static World* instance = SimUsbTestbed::available() ? new World : nullptr;
    return instance;
}

double threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Each iteration is one tick of the 5 s timer until its list is published (wall time). The UI
// thread's own share: the wall time of the tick itself (worst and mean) and the CPU time the UI
// thread spent per tick in all, publication included; waiting for the scan thread is idle time.
void BM_ScanTick(benchmark::State& state)
{
    World* w = world();
    if (!w) {
        state.SkipWithError("needs the USB emulation: run under umockdev-wrapper");
        return;
    }
    qint64 worstTickNs = 0;
    qint64 totalTickNs = 0;
    double uiCpuNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        const int before = w->lists;
        const double cpuBefore = threadCpuNs();
        timer.start();
        w->clock.advance(5s);
        const qint64 tick = timer.nsecsElapsed();
        worstTickNs = std::max(worstTickNs, tick);
        totalTickNs += tick;
        while (w->lists == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        uiCpuNs += threadCpuNs() - cpuBefore;
    }
    if (w->lastCount != 5)
        state.SkipWithError("the scan did not find the 5 sensors");
    const double n = double(state.iterations());
    state.counters["tick_worst_ms"] = double(worstTickNs) / 1e6;
    state.counters["tick_mean_ms"] = double(totalTickNs) / 1e6 / n;
    state.counters["ui_cpu_ms"] = uiCpuNs / 1e6 / n;
    state.counters["sensors"] = w->lastCount;
}
BENCHMARK(BM_ScanTick)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
