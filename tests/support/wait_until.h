#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

// Runs the UI thread's event loop until `done` holds, for work that finishes on other threads.
// The deadline only keeps a broken test from hanging; it is not a timing expectation.
template <typename Condition>
bool waitUntil(Condition done, std::chrono::milliseconds deadline = std::chrono::seconds(20))
{
    QDeadlineTimer timer(deadline);
    while (!done() && !timer.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}
