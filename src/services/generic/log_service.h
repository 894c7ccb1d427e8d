#pragma once

#include "services/generic/logger.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <mutex>

class AppInfoStore;
class Clock;
class CrashService;
class FileStorageService;

// The one sink of all log records of the process. Each record becomes one line
// "H:M:S.ms Name: message" (unpadded); the line goes to the crash reporter's log (records of
// worker threads go to stderr instead) and, while file logging is on, is appended to
// "dev-logs.log" in the application-support directory. Callable from any thread.
class LogService final
{
public:
    LogService(CrashService& crash, FileStorageService& files, AppInfoStore& appInfo, Clock& clock);
    ~LogService();

    void init();
    bool trackLogsInFile() const { return trackLogsInFile_.load(); }
    // Switches file logging and empties the log file either way.
    void setTrackLogsInFile(bool value);
    void log(const LogRecord& record);

    static QString formatLine(const QTime& time, const QString& loggerName, const QString& message);
    static inline const QString logFileName = QStringLiteral("dev-logs.log");

private:
    void applyRootLevel();
    void appendToFile(const QString& line);
    CrashService& crash_;
    FileStorageService& files_;
    AppInfoStore& appInfo_;
    Clock& clock_;
    std::atomic<bool> trackLogsInFile_{false};
    QString logFile_;
    std::mutex fileMutex_;
    bool appendFailureReported_ = false;
};
