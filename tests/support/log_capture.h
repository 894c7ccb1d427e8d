#pragma once

#include "services/generic/logger.h"

#include <QStringList>

#include <mutex>
#include <optional>

// Collects every log record (all levels) while it exists; thread-safe.
class LogCapture final
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // "Logger LEVEL message" per record (of one logger when given), LEVEL being FINE, INFO or WARNING.
    QStringList lines(const std::optional<QString>& loggerName = std::nullopt) const;
    // The messages of one logger.
    QStringList messages(const QString& loggerName) const;

private:
    mutable std::mutex mutex_;
    QList<LogRecord> records_;
    int previousRootLevel_;
};
