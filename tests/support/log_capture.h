#pragma once

#include "services/generic/logger.h"

#include <QStringList>

#include <mutex>

// Collects every log record (all levels) while it exists; thread-safe.
class LogCapture final
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // "Logger LEVEL message" per record, LEVEL being FINE, INFO or WARNING.
    QStringList lines() const;
    // The messages of one logger.
    QStringList messages(const QString& loggerName) const;

private:
    mutable std::mutex mutex_;
    QList<LogRecord> records_;
    int previousRootLevel_;
};
