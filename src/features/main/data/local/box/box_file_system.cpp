/*
 * Default BoxFileSystem: each virtual forwards unchanged to the POSIX call of the same name.
 * QByteArray paths are passed as their NUL-terminated constData, so the return values and errno
 * are exactly the system's.
 */
#include "features/main/data/local/box/box_file_system.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int BoxFileSystem::open(const QByteArray& path, int flags, mode_t mode)
{
    // The mode matters only when the flags include O_CREAT.
    return ::open(path.constData(), flags, mode);
}

int BoxFileSystem::close(int fd)
{
    return ::close(fd);
}

ssize_t BoxFileSystem::pwrite(int fd, const char* data, size_t size, off_t offset)
{
    return ::pwrite(fd, data, size, offset);
}

int BoxFileSystem::ftruncate(int fd, off_t size)
{
    return ::ftruncate(fd, size);
}

int BoxFileSystem::fdatasync(int fd)
{
    return ::fdatasync(fd);
}

int BoxFileSystem::fsync(int fd)
{
    return ::fsync(fd);
}

int BoxFileSystem::rename(const QByteArray& from, const QByteArray& to)
{
    return ::rename(from.constData(), to.constData());
}

int BoxFileSystem::unlink(const QByteArray& path)
{
    return ::unlink(path.constData());
}
