/*
 * Keeps a bounded list of recent log lines and a user id under one mutex, and writes them with
 * each report as an indented JSON file. report catches everything writeReport throws, so error
 * hooks calling it never see an exception. Nothing is written until setCollectionEnabled(true).
 */
#include "services/generic/crash/crash_reporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

CrashReporter::CrashReporter(QString directory, int keptLogLines)
    : directory_(std::move(directory)), keptLogLines_(keptLogLines)
{
}

QString CrashReporter::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/crash-reports");
}

void CrashReporter::setCollectionEnabled(bool enabled)
{
    std::lock_guard lock(mutex_);
    collectionEnabled_ = enabled;
}

void CrashReporter::addLogLine(const QString& line)
{
    std::lock_guard lock(mutex_);
    // Drops the oldest line once the limit is passed: with 200 kept, the 201st line removes the
    // first, and a limit of 0 keeps nothing.
    recentLines_.append(line);
    if (recentLines_.size() > keptLogLines_)
        recentLines_.removeFirst();
}

QStringList CrashReporter::recentLines()
{
    std::lock_guard lock(mutex_);
    return recentLines_;
}

void CrashReporter::setUserId(const QString& id)
{
    std::lock_guard lock(mutex_);
    userId_ = id;
}

void CrashReporter::report(const Report& report)
{
    try {
        writeReport(report);
    } catch (const std::exception& e) {
        // Reporting must never raise a new error: that would recurse into the hooks.
        std::fprintf(stderr, "Crash report not written: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Crash report not written\n");
    }
}

void CrashReporter::writeReport(const Report& report)
{
    // The lock is held for the whole write, so concurrent reports are written one after another
    // with a consistent user id and log.
    std::lock_guard lock(mutex_);
    if (!collectionEnabled_)
        return;
    if (!QDir().mkpath(directory_))
        throw std::runtime_error("cannot create the crash-report directory");

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QJsonObject json{
        {"time", now.toString(Qt::ISODateWithMs)},
        {"appVersion", QCoreApplication::applicationVersion()},
        {"fatal", report.fatal},
        {"error", report.error},
        {"reason", report.reason},
        {"stackTrace", report.stackTrace},
        {"userId", userId_},
        {"recentLog", QJsonArray::fromStringList(recentLines_)},
    };
    const QByteArray bytes = QJsonDocument(json).toJson();
    // The millisecond time, process id and a per-instance counter keep names distinct even for two
    // reports in the same millisecond.
    const QString name = QStringLiteral("crash-%1-%2-%3.json")
                             .arg(now.toString(QStringLiteral("yyyyMMdd-HHmmsszzz")))
                             .arg(QCoreApplication::applicationPid())
                             .arg(++reportCount_);
    const QByteArray path = QFile::encodeName(directory_ + QLatin1Char('/') + name);

    // O_EXCL fails instead of overwriting an existing report, and mode 0600 limits the file to its
    // owner.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create the crash-report file");
    qsizetype written = 0;
    // write may store fewer bytes than asked, so the loop continues from the offset; a result of 0
    // or -1 closes the file and throws.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write the crash-report file");
        }
        written += n;
    }
    // The report must be on disk before a fatal error ends the process.
    ::fsync(fd);
    ::close(fd);
}
