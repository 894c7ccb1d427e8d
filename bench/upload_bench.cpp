// Upload of a large recording against `curl -T` of the same file to the same loopback server, in
// pairs: CPU time of the uploading side, throughput, and how much our process's peak resident
// memory grows while the file streams (it must never be read whole). The storage server runs on a
// thread of its own and its CPU time is left out of ours. Needs curl (scripts/setup.sh).
#include "features/main/data/remote/remote_data_store.h"
#include "support/remote_data_store_harness.h"

#include "support/bench_figures.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawnp below so that curl gets this process's environment.
extern char** environ;

namespace
{

// A storage server that takes PUTs on 127.0.0.1 and throws their bodies away: one connection at a
// time, blocking sockets, on its own thread.
class SinkServer final
{
public:
    // Binds to loopback with port 0 so the kernel picks a free port, which getsockname then reads
    // back; if any of bind, listen or getsockname fails, it throws. The thread starts last, once
    // port_ is set.
    SinkServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on the loopback interface");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // stopping_ is set before the shutdown, so the accept4 that the shutdown makes fail sends the
    // loop back to a check that ends it. The join comes before close, so the thread never uses a
    // closed descriptor.
    ~SinkServer()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }
    // CPU seconds the server thread has used so far.
    double cpuSeconds()
    {
        clockid_t clock{};
        // The server thread's own CPU clock; BM_UploadAgainstCurl subtracts its growth from the
        // process total.
        pthread_getcpuclockid(thread_.native_handle(), &clock);
        timespec t{};
        clock_gettime(clock, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    // Body bytes of the last request.
    qint64 lastBodySize() const { return lastBodySize_; }

private:
    void serve()
    {
        pthread_setname_np(pthread_self(), "storage-sink");
        std::vector<char> buffer(256 * 1024);
        while (!stopping_) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept only loops back to the stopping_ check.
            if (connection < 0)
                continue;
            std::string head;
            qint64 body = 0;
            qint64 expected = -1; // known once the head is in
            ssize_t n = 0;
            while ((n = ::read(connection, buffer.data(), buffer.size())) > 0) {
                // Until the blank line after the headers arrives, reads pile up in head. Bytes in
                // the same read past the terminator are already body: in a 100-byte read whose
                // "\r\n\r\n" starts at 56, the body is 100 - 56 - 4 = 40.
                if (expected < 0) {
                    head.append(buffer.data(), size_t(n));
                    const size_t end = head.find("\r\n\r\n");
                    if (end == std::string::npos)
                        continue;
                    body = qint64(head.size() - end - 4);
                    expected = contentLength(head.substr(0, end));
                } else {
                    body += n;
                }
                // When no Content-Length is present, expected is 0, so the request ends right
                // after its head. A peer that closes early ends the loop through read returning 0.
                if (body >= expected)
                    break;
            }
            // Atomic because the benchmark thread reads it after the upload returns.
            lastBodySize_ = body;
            // sizeof counts the terminating NUL, so the write below sends one byte less.
            static const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)!::write(connection, answer, sizeof answer - 1);
            ::close(connection);
        }
    }
    // Lowercases the head so the header name matches in any case. The 15 skips "content-length:",
    // and stoll skips the spaces before the number. It returns 0 when the header is missing.
    static qint64 contentLength(const std::string& head)
    {
        std::string lower(head);
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const size_t at = lower.find("content-length:");
        return at == std::string::npos ? 0 : std::stoll(lower.substr(at + 15));
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<qint64> lastBodySize_{0};
    std::thread thread_;
};

double processCpuSeconds()
{
    timespec t{};
    // Covers every thread of the process, the sink's included.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct CurlRun {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    bool ok = false;
};

// `curl -T` of the file to `url`; its CPU time from the kernel's accounting of the child.
CurlRun runCurl(const QString& path, const QString& url)
{
    const std::string file = path.toStdString();
    const std::string target = url.toStdString();
    // The empty "Expect:" header stops curl from waiting for a 100-continue, which the sink never
    // sends. The response body goes to /dev/null.
    std::vector<std::string> args{"curl", "-sS",     "-o",  "/dev/null",
                                  "-T",   file,      "-H",  "content-type: application/octet-stream",
                                  "-H",   "Expect:", target};
    // These pointers point into args, which must outlive the spawn.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    CurlRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // If the spawn or the wait fails, the result keeps ok false and zero times.
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and fills usage with its user and system time, which are summed below.
    if (::wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallSeconds = secondsSince(start);
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Counts as ok only when curl exits normally with status 0.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void BM_UploadAgainstCurl(benchmark::State& state)
{
    // The argument is in MiB: 1024 gives 1 GiB.
    const qint64 size = state.range(0) * 1024 * 1024;
    SystemClock clock;
    SinkServer sink;
    RemoteDataStoreHarness harness(clock);
    // The begin-upload call answers with the sink's URL, so the store streams the file body to the
    // sink.
    harness.cloud.route("POST", FakeCloud::beginUploadPrefix + QLatin1Char('*'), [&sink](const FakeCloud::Request&) {
        return FakeCloud::Reply::json(200, {{"url", sink.url(QStringLiteral("/storage/large")).toStdString()}});
    });
    harness.signedIn();
    const QString path = harness.dir.filePath(QStringLiteral("large.asi"));
    if (!writePatternFile(path, size)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    RemoteDataStore& store = harness.build();
    PairedFigures cpu;
    PairedFigures throughput;
    long growthKiB = 0;
    int pair = 0;
    for (auto _ : state) {
        double ourCpu = 0;
        double ourWall = 0;
        CurlRun curl;
        auto ours = [&] {
            // Resetting the peak before the baseline means the VmHWM read afterwards holds only
            // this upload's peak.
            resetPeakMemory();
            const long before = statusKiB("VmRSS");
            const double sinkBefore = sink.cpuSeconds();
            const double cpuBefore = processCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            const auto result = QCoro::waitFor(
                store.upload(QStringLiteral("Running"), path, QStringLiteral("ath-1"), QStringLiteral("KX-1")));
            ourWall = secondsSince(start);
            // Process CPU minus the sink thread's share over the same span leaves the uploading
            // side alone.
            ourCpu = (processCpuSeconds() - cpuBefore) - (sink.cpuSeconds() - sinkBefore);
            // The largest growth over all pairs is kept, not the last one.
            growthKiB = std::max(growthKiB, statusKiB("VmHWM") - before);
            if (!std::holds_alternative<RemoteResultCase::Stored>(result))
                state.SkipWithError(toString(result).toStdString().c_str());
            else if (sink.lastBodySize() != size)
                state.SkipWithError("the server did not receive the whole file");
        };
        auto anchor = [&] {
            curl = runCurl(path, sink.url(QStringLiteral("/storage/large")));
            if (!curl.ok)
                state.SkipWithError("curl failed (is it installed? scripts/setup.sh)");
        };
        // Even pairs run curl first and odd pairs run ours first, so with six iterations each side
        // leads three times.
        runPair(pair++, ours, anchor);
        cpu.add(ourCpu, curl.cpuSeconds);
        // In bytes per second; the report's scale of 1/(1024*1024) turns this into MiB/s.
        throughput.add(double(size) / ourWall, double(size) / curl.wallSeconds);
    }
    // Lets the library also print a bytes-per-second rate over all iterations.
    state.SetBytesProcessed(state.iterations() * size);
    cpu.report(state, "cpu_ratio", "upload_cpu_s", "curl_cpu_s", 1.0);
    throughput.report(state, "throughput_ratio", "upload_MiB_per_s", "curl_MiB_per_s", 1.0 / (1024.0 * 1024.0));
    state.counters["peak_growth_MiB"] = double(growthKiB) / 1024.0;
}

// Six pairs of 1 GiB: each side goes first three times.
BENCHMARK(BM_UploadAgainstCurl)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

} // namespace
