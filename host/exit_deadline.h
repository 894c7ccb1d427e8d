#pragma once

#include <chrono>

// Ends the process with `status` if it is still alive `limit` after the event loop stopped, so a
// clean-up that waits on something stuck (a sensor that stopped answering, a tool process) can
// never keep the app hanging after its window closed. Starts a detached thread.
namespace ExitDeadline
{

void start(int status, std::chrono::milliseconds limit);

} // namespace ExitDeadline
