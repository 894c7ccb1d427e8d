/*
 * Turns every log record into a formatted line and routes it. init reads the saved file-logging
 * choice, resolves the log path, sets the root level and installs log as the LogHub sink; the
 * destructor removes the sink so no record reaches a destroyed service. Lines go to the crash log
 * or stderr, and also to the file under fileMutex_ while file logging is on. setTrackLogsInFile
 * relies on logFile_, which init sets.
 */
#include "services/generic/log_service.h"

#include "features/common/data/local/app_info_store.h"
#include "services/generic/clock.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/file_storage_service.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace
{

bool appendLine(const QString& path, const QByteArray& bytes)
{
    // The file is opened per line with O_APPEND, so each write lands at the current end; mode 0600
    // keeps a newly created file owner-only.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as a failure, just like an error.
    const bool ok = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

} // namespace

LogService::LogService(CrashService& crash, FileStorageService& files, AppInfoStore& appInfo, Clock& clock)
    : crash_(crash), files_(files), appInfo_(appInfo), clock_(clock)
{
}

LogService::~LogService()
{
    LogHub::setSink({});
}

void LogService::init()
{
    trackLogsInFile_ = appInfo_.trackLogsInFile();
    logFile_ = files_.appSupportFile(logFileName);
    applyRootLevel();
    LogHub::setSink([this](const LogRecord& record) { log(record); });
}

QString LogService::formatLine(const QTime& time, const QString& loggerName, const QString& message)
{
    // No field is padded: 9:05:03.007 prints as "9:5:3.7 Name: message".
    return QStringLiteral("%1:%2:%3.%4 %5: %6")
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second())
        .arg(time.msec())
        .arg(loggerName, message);
}

void LogService::log(const LogRecord& record)
{
    const QString line = formatLine(clock_.now().toLocalTime().time(), record.loggerName, record.message);
    // Records from workers skip the crash log and go to stderr.
    if (record.fromWorker)
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    else
        crash_.log(line);
    if (trackLogsInFile_)
        appendToFile(line);
}

void LogService::setTrackLogsInFile(bool value)
{
    trackLogsInFile_ = value;
    // The file is truncated whether logging was switched on or off, under fileMutex_ so this never
    // interleaves with an append.
    applyRootLevel();
    {
        std::lock_guard lock(fileMutex_);
        QFile file(logFile_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    appInfo_.saveTrackLogsInFile(value);
}

void LogService::applyRootLevel()
{
    LogHub::setRootLevel(trackLogsInFile_ ? LogHub::levelAll : LogHub::levelInfo);
}

void LogService::appendToFile(const QString& line)
{
    std::lock_guard lock(fileMutex_);
    if (appendLine(logFile_, line.toUtf8() + '\n'))
        return;
    // A full disk must not end the program nor flood stderr: say it once.
    if (!appendFailureReported_) {
        appendFailureReported_ = true;
        std::fprintf(stderr, "Cannot append to %s\n", QFile::encodeName(logFile_).constData());
    }
}
