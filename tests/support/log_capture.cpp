/*
 * Routes the log hub's records into an in-memory list while a capture exists, lowering the root
 * level to all so every record arrives. The sink lambda and both readers lock the same mutex, so
 * records appended from other threads never race a read.
 */
#include "support/log_capture.h"

namespace
{

QString levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::fine:
        return QStringLiteral("FINE");
    case LogLevel::info:
        return QStringLiteral("INFO");
    case LogLevel::warning:
        return QStringLiteral("WARNING");
    }
    // A level outside the three cases gets an empty name, which leaves two spaces between logger
    // and message in a line.
    return {};
}

} // namespace

LogCapture::LogCapture() : previousRootLevel_(LogHub::rootLevel())
{
    LogHub::setRootLevel(LogHub::levelAll);
    LogHub::setSink([this](const LogRecord& record) {
        const std::lock_guard lock(mutex_);
        records_.append(record);
    });
}

LogCapture::~LogCapture()
{
    // The sink that captured this is dropped before the saved root level is put back.
    LogHub::setSink({});
    LogHub::setRootLevel(previousRootLevel_);
}

QStringList LogCapture::lines(const std::optional<QString>& loggerName) const
{
    const std::lock_guard lock(mutex_);
    QStringList lines;
    for (const LogRecord& r : records_) {
        if (!loggerName || r.loggerName == *loggerName)
            lines << r.loggerName + QLatin1Char(' ') + levelName(r.level) + QLatin1Char(' ') + r.message;
    }
    return lines;
}

QStringList LogCapture::messages(const QString& loggerName) const
{
    const std::lock_guard lock(mutex_);
    QStringList messages;
    for (const LogRecord& r : records_)
        if (r.loggerName == loggerName)
            messages << r.message;
    return messages;
}
