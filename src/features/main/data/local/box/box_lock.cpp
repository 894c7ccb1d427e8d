/*
 * Takes an exclusive, non-blocking flock on a lock file created with mode 0600. Releasing it
 * unlinks the file first, then unlocks and closes it.
 */
#include "features/main/data/local/box/box_lock.h"

#include "features/main/data/local/box/box_error.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

BoxLock::BoxLock(QString path) : path_(std::move(path))
{
    const QByteArray native = QFile::encodeName(path_);
    // O_TRUNC empties any old lock file: only the flock matters, not what the file holds.
    fd_ = ::open(native.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0)
        throw BoxError("Cannot open lock file " + native.toStdString() + ": " + std::strerror(errno));
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(std::exchange(fd_, -1));
        throw BoxError("Box is locked: " + native.toStdString() + ": " + std::strerror(error));
    }
}

BoxLock::~BoxLock()
{
    release();
}

void BoxLock::release()
{
    // fd_ is -1 once released, so a second release or the destructor does nothing.
    if (fd_ < 0)
        return;
    // Delete while still holding the lock, so no other opener locks the file we are about to remove.
    ::unlink(QFile::encodeName(path_).constData());
    ::flock(fd_, LOCK_UN);
    ::close(std::exchange(fd_, -1));
}
