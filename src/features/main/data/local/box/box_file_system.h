#pragma once

#include <QByteArray>

#include <sys/types.h>

// The calls through which the box store changes and flushes its files, each as the POSIX call
// of the same name: -1 with errno set on failure. Reads go to the system directly. The store
// calls them on its own thread and on its flusher's, so an implementation is thread-safe. Tests
// derive from it to watch the flushes or to keep what a power cut would leave.
class BoxFileSystem
{
public:
    virtual ~BoxFileSystem() = default;

    virtual int open(const QByteArray& path, int flags, mode_t mode);
    virtual int close(int fd);
    virtual ssize_t pwrite(int fd, const char* data, size_t size, off_t offset);
    virtual int ftruncate(int fd, off_t size);
    virtual int fdatasync(int fd);
    virtual int fsync(int fd);
    virtual int rename(const QByteArray& from, const QByteArray& to);
    virtual int unlink(const QByteArray& path);
};
