/*
 * Implements BoxFile over a shared Descriptor. Reads go straight to pread. Writes, truncation,
 * flushes, renames and deletes go through the injected BoxFileSystem. The BoxFile and each closure
 * from dataFlush share the descriptor, so the fd closes only when its last holder lets go. end_ is
 * the file's logical end: append writes at end_ and truncate resets it. Every failure becomes a
 * BoxError that carries the path and strerror(errno).
 */
#include "features/main/data/local/box/box_file.h"

#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/box/box_file_system.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The message reads errno at the moment of the throw, so callers must not let another call change
// errno first.
[[noreturn]] void fail(const char* what, const QString& path)
{
    throw BoxError(std::string(what) + " " + QFile::encodeName(path).toStdString() + ": " + std::strerror(errno));
}

} // namespace

// The open file; closed once the box and every flush handed out are done with it.
struct BoxFile::Descriptor {
    Descriptor(std::shared_ptr<BoxFileSystem> files, int fd, QString path)
        : files(std::move(files)), fd(fd), path(std::move(path))
    {
    }
    // Closes through the file system; the result of close is not checked.
    ~Descriptor() { files->close(fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    std::shared_ptr<BoxFileSystem> files;
    int fd;
    QString path;
};

BoxFile BoxFile::open(std::shared_ptr<BoxFileSystem> files, const QString& path)
{
    // No O_APPEND is used: each write position comes from end_.
    const int fd = files->open(QFile::encodeName(path), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("Cannot open", path);
    struct stat info {
    };
    if (::fstat(fd, &info) != 0) {
        // errno is saved and restored so that the close does not replace the reason stat failed.
        const int error = errno;
        files->close(fd);
        errno = error;
        fail("Cannot stat", path);
    }
    // end_ starts at the current size, so appends land after the existing frames.
    return BoxFile(std::make_shared<Descriptor>(std::move(files), fd, path), info.st_size);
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
        // pread leaves the file offset alone, so reads never disturb the positioned appends.
        const ssize_t n = ::pread(descriptor_->fd, into + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("Cannot read", descriptor_->path);
        // A zero read means the file ends before offset + length; errno carries no reason here, so
        // the message is built without it.
        if (n == 0)
            throw BoxError("Unexpected end of " + QFile::encodeName(descriptor_->path).toStdString());
        done += n;
    }
}

void BoxFile::append(QByteArrayView bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = descriptor_->files->pwrite(descriptor_->fd, bytes.data() + done, size_t(bytes.size() - done),
                                                     off_t(end_ + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin forever.
        if (n <= 0)
            fail("Cannot write", descriptor_->path);
        done += n;
    }
    // end_ moves only once every byte is written. After a throw it still marks the old end, which
    // is where callers cut the file.
    end_ += done;
}

void BoxFile::truncate(qint64 size)
{
    if (descriptor_->files->ftruncate(descriptor_->fd, off_t(size)) != 0)
        fail("Cannot truncate", descriptor_->path);
    end_ = size;
}

void BoxFile::sync()
{
    if (descriptor_->files->fsync(descriptor_->fd) != 0)
        fail("Cannot sync", descriptor_->path);
}

std::function<void()> BoxFile::dataFlush() const
{
    // The closure holds its own share of the descriptor, so the fd stays open until the flush has
    // run and been dropped.
    return [descriptor = descriptor_] {
        if (descriptor->files->fdatasync(descriptor->fd) != 0)
            fail("Cannot flush", descriptor->path);
    };
}

void BoxFile::close()
{
    // Drops only this handle's share: any pending flushes keep the fd open.
    descriptor_.reset();
}

bool BoxFile::exists(const QString& path)
{
    struct stat info {
    };
    // Calls stat directly, not through the file system; any stat failure, not only a missing file,
    // reports false.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

void BoxFile::rename(BoxFileSystem& files, const QString& from, const QString& to)
{
    if (files.rename(QFile::encodeName(from), QFile::encodeName(to)) != 0)
        fail("Cannot rename", from);
}

void BoxFile::remove(BoxFileSystem& files, const QString& path)
{
    // A file that is already gone is not an error.
    if (files.unlink(QFile::encodeName(path)) != 0 && errno != ENOENT)
        fail("Cannot delete", path);
}

void BoxFile::syncDirectory(BoxFileSystem& files, const QString& directory)
{
    // O_DIRECTORY makes the open fail unless the path is a directory; fsync on that fd flushes its
    // entries.
    const int fd = files.open(QFile::encodeName(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        fail("Cannot open directory", directory);
    const int result = files.fsync(fd);
    const int error = errno;
    // The fd is closed before the throw, and errno is restored so the message gives fsync's
    // reason.
    files.close(fd);
    errno = error;
    if (result != 0)
        fail("Cannot sync directory", directory);
}
