/*
 * Spawns each program through measure() with the probe preloaded and a marker file path in its
 * environment, waits for the probe's timestamp to appear, reads the program's resident memory 3 s
 * later, then stops it. main runs the app and the anchor once per run, swapping which goes first,
 * and stops at the first start that never draws. The per-run figures are printed as they come,
 * then the minimum and median of each side and the ratio of the medians.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

// Measures start-up of the app against the bare-window anchor, in pairs (the order alternates
// between runs): time from starting the process to its first frame on screen, and resident
// memory 3 s after that frame. Each start has fresh data, config and cache directories.
// Usage: start_up_runner <Tavrick_Sync> <bare_window> <first_paint_probe.so> [runs=7]
namespace
{

// drawnMs is milliseconds from just before the process start to the probe's timestamp; rssMiB
// stays -1 when the process's status can't be read.
struct Sample {
    double drawnMs = 0;
    double rssMiB = 0;
};

// Uses the same clock as the probe, so the parent's start stamp and the child's paint stamp can be
// subtracted across processes.
qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// VmRSS is given in kB, so "VmRSS:   51200 kB" gives 51200 / 1024 = 50 MiB; -1 when the file or
// the line is missing.
double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

std::optional<Sample> measure(const QString& program, const QString& probe)
{
    // The XDG directories point inside this directory, which is removed when measure returns, so
    // every start finds them empty.
    QTemporaryDir home;
    const QString marker = home.filePath(QStringLiteral("first-paint"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), probe);
    env.insert(QStringLiteral("TAVRICK_FIRST_PAINT_FILE"), marker);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.insert(QLatin1String(name), home.filePath(QLatin1String(name)));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());

    const qint64 started = monotonicNanoseconds();
    process.start(program, {});
    std::optional<Sample> sample;
    QElapsedTimer waited;
    waited.start();
    // Polls every 2 ms for up to 30 s and gives up early if the program exits; an empty file is
    // skipped, since the probe may have created the file but not yet written the number.
    while (waited.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
        QFile file(marker);
        if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
            // Both stamps are in nanoseconds, so dividing by 1e6 gives milliseconds.
            sample = Sample{double(file.readAll().toLongLong() - started) / 1e6, 0};
            break;
        }
        QThread::msleep(2);
    }
    if (sample) {
        QThread::msleep(3000);
        sample->rssMiB = residentMiB(process.processId());
    }
    process.terminate();
    // A program that ignores the terminate request gets 5 s before it is killed; the second wait
    // reaps it after the kill.
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // For an even count the two middle values are averaged: {3, 5, 8, 9} gives (5 + 8) / 2 = 6.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double minimum(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: start_up_runner <app> <bare_window> <first_paint_probe.so> [runs]\n");
        return 2;
    }
    const QString appPath = QString::fromLocal8Bit(argv[1]);
    const QString anchorPath = QString::fromLocal8Bit(argv[2]);
    const QString probe = QString::fromLocal8Bit(argv[3]);
    // A given count below 5, or one that isn't a number (atoi gives 0), becomes 5, so the vectors
    // are never empty for minimum().
    const int runs = argc > 4 ? std::max(5, atoi(argv[4])) : 7;

    std::vector<double> appDrawn, appRss, anchorDrawn, anchorRss;
    std::printf("run  app drawn ms  app RSS MiB  anchor drawn ms  anchor RSS MiB\n");
    for (int run = 0; run < runs; ++run) {
        std::optional<Sample> a, b;
        // Even runs start the app first and odd runs the anchor, so each side goes first in about
        // half the runs.
        if (run % 2 == 0) {
            a = measure(appPath, probe);
            b = measure(anchorPath, probe);
        } else {
            b = measure(anchorPath, probe);
            a = measure(appPath, probe);
        }
        if (!a || !b) {
            // When both fail, the message names the app.
            std::fprintf(stderr, "run %d: %s never drew a frame\n", run + 1, a ? "the anchor" : "the app");
            return 1;
        }
        appDrawn.push_back(a->drawnMs);
        appRss.push_back(a->rssMiB);
        anchorDrawn.push_back(b->drawnMs);
        anchorRss.push_back(b->rssMiB);
        std::printf("%3d  %12.1f  %11.1f  %15.1f  %14.1f\n", run + 1, a->drawnMs, a->rssMiB, b->drawnMs, b->rssMiB);
    }
    std::printf("\n%-22s %10s %10s %10s %10s\n", "", "app min", "anchor min", "app median", "anchor med");
    std::printf("%-22s %10.1f %10.1f %10.1f %10.1f   ratio of medians %.2f\n", "first frame (ms)", minimum(appDrawn),
                minimum(anchorDrawn), median(appDrawn), median(anchorDrawn), median(appDrawn) / median(anchorDrawn));
    std::printf("%-22s %10.1f %10.1f %10.1f %10.1f   ratio of medians %.2f\n", "RSS 3 s later (MiB)", minimum(appRss),
                minimum(anchorRss), median(appRss), median(anchorRss), median(appRss) / median(anchorRss));
    return 0;
}
