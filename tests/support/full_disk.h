#pragma once

#include <csignal>

#include <sys/resource.h>

// While it lives, no file of this process can grow: a write that would make a file longer fails
// with EFBIG, as a write fails on a full disk (whoever the tests run as, unlike permissions).
// Pipes and terminals are not files: test output goes on.
class FullDisk final
{
public:
    FullDisk()
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN); // the failed write reports, nothing kills
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit none = previous_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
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
