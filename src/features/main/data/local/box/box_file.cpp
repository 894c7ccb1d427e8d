#include "features/main/data/local/box/box_file.h"

#include "features/main/data/local/box/box_error.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

[[noreturn]] void fail(const char* what, const QString& path)
{
    throw BoxError(std::string(what) + " " + QFile::encodeName(path).toStdString() + ": " + std::strerror(errno));
}

} // namespace

BoxFile BoxFile::open(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("Cannot open", path);
    struct stat info {
    };
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        fail("Cannot stat", path);
    }
    return BoxFile(fd, info.st_size, path);
}

BoxFile::BoxFile(BoxFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), end_(other.end_), path_(std::move(other.path_))
{
}

BoxFile& BoxFile::operator=(BoxFile&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        end_ = other.end_;
        path_ = std::move(other.path_);
    }
    return *this;
}

BoxFile::~BoxFile()
{
    close();
}

QByteArray BoxFile::readAt(qint64 offset, qint64 length) const
{
    QByteArray bytes(length, Qt::Uninitialized);
    readInto(offset, bytes.data(), length);
    return bytes;
}

void BoxFile::readInto(qint64 offset, char* into, qint64 length) const
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, into + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("Cannot read", path_);
        if (n == 0)
            throw BoxError("Unexpected end of " + QFile::encodeName(path_).toStdString());
        done += n;
    }
}

void BoxFile::append(QByteArrayView bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, size_t(bytes.size() - done), off_t(end_ + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("Cannot write", path_);
        done += n;
    }
    end_ += done;
}

void BoxFile::truncate(qint64 size)
{
    if (::ftruncate(fd_, off_t(size)) != 0)
        fail("Cannot truncate", path_);
    end_ = size;
}

void BoxFile::sync()
{
    if (::fsync(fd_) != 0)
        fail("Cannot sync", path_);
}

void BoxFile::close()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

bool BoxFile::exists(const QString& path)
{
    struct stat info {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

void BoxFile::rename(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail("Cannot rename", from);
}

void BoxFile::remove(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        fail("Cannot delete", path);
}

void BoxFile::syncDirectory(const QString& directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("Cannot open directory", directory);
    const int result = ::fsync(fd);
    ::close(fd);
    if (result != 0)
        fail("Cannot sync directory", directory);
}
