/*
 * Starts a detached thread that sleeps for `limit`, then prints a notice and ends the process at
 * once with `status` through `std::_Exit`.
 */
#include "exit_deadline.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace ExitDeadline
{

void start(int status, std::chrono::milliseconds limit)
{
    std::thread([status, limit] {
        std::this_thread::sleep_for(limit);
        std::fprintf(stderr, "Clean-up took longer than %lld ms; ending the process.\n",
                     static_cast<long long>(limit.count()));
        std::_Exit(status);
    }).detach();
}

} // namespace ExitDeadline
