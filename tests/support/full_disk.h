#pragma once

#include <csignal>

#include <sys/resource.h>

// While it lives, no file of this process can grow past `filesEndAt` bytes (by default no file can
// grow): a write that would make a file longer fails with EFBIG, as a write fails on a full disk
// (whoever the tests run as, unlike permissions). Smaller files can still grow up to that size, as
// on a disk with a little room left. Pipes and terminals are not files: test output goes on.
class FullDisk final
{
public:
    explicit FullDisk(rlim_t filesEndAt = 0)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN); // the failed write reports, nothing kills
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = filesEndAt;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
};
