/*
 * Logger drops records below the shared root level and hands the rest to LogHub, which calls the
 * single sink under a mutex. The thread-local worker mark is copied into each record so the sink
 * can route it.
 */
#include "services/generic/logger.h"

#include <atomic>
#include <mutex>

namespace
{

std::atomic<int> rootLevelValue{LogHub::levelInfo};
std::mutex sinkMutex;
LogHub::Sink currentSink;
thread_local bool isWorkerThread = false;

} // namespace

Logger::Logger(QString name) : name_(std::move(name)) {}

void Logger::fine(const QString& message) const
{
    publish(LogLevel::fine, message);
}
void Logger::info(const QString& message) const
{
    publish(LogLevel::info, message);
}
void Logger::warning(const QString& message) const
{
    publish(LogLevel::warning, message);
}

bool Logger::isLoggable(LogLevel level) const
{
    // Levels compare as numbers: with root levelInfo (800), fine (500) is dropped while info and
    // warning pass; levelAll (0) lets every level through.
    return static_cast<int>(level) >= LogHub::rootLevel();
}

void Logger::publish(LogLevel level, const QString& message) const
{
    if (!isLoggable(level))
        return;
    LogHub::publish(LogRecord{name_, level, message, isWorkerThread});
}

namespace LogHub
{

void setRootLevel(int level)
{
    rootLevelValue.store(level);
}
int rootLevel()
{
    return rootLevelValue.load();
}

void setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex);
    currentSink = std::move(sink);
}

void publish(const LogRecord& record)
{
    std::lock_guard lock(sinkMutex);
    if (currentSink)
        currentSink(record);
}

void markCurrentThreadAsWorker()
{
    isWorkerThread = true;
}

} // namespace LogHub
