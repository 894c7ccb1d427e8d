#pragma once

#include "features/main/data/local/box/box_options.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <map>

// Box options whose flushes run at once, as each write returns, for tests that step the event
// loop by hand and expect no other thread to finish work meanwhile.
BoxOptions flushingAtOnce();
// Box options over the file layer `files`, flushing on the store's own flusher as the app does.
BoxOptions onFiles(std::shared_ptr<BoxFileSystem> files);

// A file layer over the real files that logs, in order, what the box store does to them:
// "create uploads.box", "write uploads.box", "truncate uploads.box", "flush uploads.box"
// (fdatasync), "sync uploads.boxc" (fsync), "flush directory", "rename uploads.boxc uploads.box",
// "remove uploads.boxc". A test may add lines of its own (note), e.g. when a simulated sensor
// receives a command, and may make the flushes of one file fail. Each flush takes at least
// `flushTime`, as on a slow disk, so that whatever does not wait for it shows. Thread-safe.
class RecordedBoxFiles final : public BoxFileSystem
{
public:
    explicit RecordedBoxFiles(std::chrono::milliseconds flushTime = {}) : flushTime_(flushTime) {}

    QStringList log() const;
    void note(const QString& line);
    // From now on every flush of the file named `fileName` fails with EIO.
    void failFlushesOf(const QString& fileName);

    int open(const QByteArray& path, int flags, mode_t mode) override;
    int close(int fd) override;
    ssize_t pwrite(int fd, const char* data, size_t size, off_t offset) override;
    int ftruncate(int fd, off_t size) override;
    int fdatasync(int fd) override;
    int fsync(int fd) override;
    int rename(const QByteArray& from, const QByteArray& to) override;
    int unlink(const QByteArray& path) override;

private:
    // The name of the file of `fd`, or "directory".
    QString nameOf(int fd) const;
    // fdatasync when `dataOnly`, else fsync.
    int flush(int fd, bool dataOnly);

    const std::chrono::milliseconds flushTime_;
    mutable QMutex mutex_;
    QStringList log_;
    std::map<int, QString> names_;
    QSet<QString> failing_;
};

// A file layer over the real files that keeps what a power cut would leave of them: each file's
// bytes as of its last flush, under the names its directory held at the directory's last flush.
// A file that was there before the store first opened it counts as flushed. Each flush takes at
// least `flushTime`, as on a slow disk. The layer serves one directory. Thread-safe.
class PowerCutFiles final : public BoxFileSystem
{
public:
    explicit PowerCutFiles(std::chrono::milliseconds flushTime = {}) : flushTime_(flushTime) {}

    // By file name, what the disk would hold after a power cut now.
    QMap<QString, QByteArray> leftAfterPowerCut() const;

    int open(const QByteArray& path, int flags, mode_t mode) override;
    int close(int fd) override;
    int fdatasync(int fd) override;
    int fsync(int fd) override;
    int rename(const QByteArray& from, const QByteArray& to) override;
    int unlink(const QByteArray& path) override;

private:
    int flush(int fd, bool dataOnly);

    const std::chrono::milliseconds flushTime_;
    mutable QMutex mutex_;
    int nextFile_ = 0;
    std::map<QString, int> names_;        // file name -> file, now
    std::map<QString, int> flushedNames_; // as of the directory's last flush
    std::map<int, QByteArray> flushed_;   // a file's bytes as of its last flush
    std::map<int, int> open_;             // descriptor -> file; -1 for the directory
};
