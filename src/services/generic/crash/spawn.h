#pragma once

#include <QCoro/QCoroTask>

// Starts `task` without waiting for it. An exception that leaves the task goes to the crash
// hooks instead of being lost with the detached coroutine. The task must guard its own `this`.
void spawn(QCoro::Task<> task);
