/*
 * Implements two test file layers over BoxFileSystem's real calls. RecordedBoxFiles maps each open
 * descriptor to a file name, filled on open and dropped on close, so that every successful create,
 * write, truncate, flush, rename and remove is logged by name under one mutex. PowerCutFiles gives
 * each distinct file name a number and maps descriptors to those numbers. Each flush copies the
 * file's bytes, or for a directory the current name map, into the flushed state that
 * leftAfterPowerCut reads back.
 */
#include "support/box_file_layers.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

QString fileNameOf(const QByteArray& path)
{
    return QFileInfo(QFile::decodeName(path)).fileName();
}

bool exists(const QByteArray& path)
{
    // Any stat failure counts as absent, not only a missing file.
    struct stat info {
    };
    return ::stat(path.constData(), &info) == 0;
}

// The whole file behind `fd`, or none when it cannot be read.
std::optional<QByteArray> contentOf(int fd)
{
    struct stat info {
    };
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    // The buffer is sized from fstat and then filled with pread. Reading at explicit offsets
    // leaves the descriptor's file position as the store left it. Both an error and a read that
    // stops short at end of file (n == 0) give none.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n <= 0)
            return std::nullopt;
        done += n;
    }
    return bytes;
}

} // namespace

BoxOptions flushingAtOnce()
{
    BoxOptions options;
    // Runs each flush job on the calling thread, so it is done before the call that queued it
    // returns.
    options.runFlush = [](std::function<void()> work) { work(); };
    return options;
}

BoxOptions onFiles(std::shared_ptr<BoxFileSystem> files)
{
    BoxOptions options;
    options.fileSystem = std::move(files);
    return options;
}

// ---- RecordedBoxFiles

QStringList RecordedBoxFiles::log() const
{
    const QMutexLocker lock(&mutex_);
    return log_;
}

void RecordedBoxFiles::note(const QString& line)
{
    const QMutexLocker lock(&mutex_);
    log_ << line;
}

void RecordedBoxFiles::failFlushesOf(const QString& fileName)
{
    const QMutexLocker lock(&mutex_);
    failing_.insert(fileName);
}

QString RecordedBoxFiles::nameOf(int fd) const
{
    const auto it = names_.find(fd);
    return it != names_.end() ? it->second : QStringLiteral("(unknown)");
}

int RecordedBoxFiles::open(const QByteArray& path, int flags, mode_t mode)
{
    const QMutexLocker lock(&mutex_);
    const bool directory = flags & O_DIRECTORY;
    // Checked before the real open, because after an O_CREAT open the file exists either way; only
    // a file that was absent is logged as created.
    const bool creates = (flags & O_CREAT) && !exists(path);
    const int fd = BoxFileSystem::open(path, flags, mode);
    if (fd < 0)
        return fd;
    // Every directory descriptor gets the one name "directory", which flush uses to log "flush
    // directory".
    names_[fd] = directory ? QStringLiteral("directory") : fileNameOf(path);
    if (creates)
        log_ << QStringLiteral("create ") + names_[fd];
    return fd;
}

int RecordedBoxFiles::close(int fd)
{
    const QMutexLocker lock(&mutex_);
    names_.erase(fd);
    return BoxFileSystem::close(fd);
}

ssize_t RecordedBoxFiles::pwrite(int fd, const char* data, size_t size, off_t offset)
{
    const QMutexLocker lock(&mutex_);
    const ssize_t written = BoxFileSystem::pwrite(fd, data, size, offset);
    // A failed or zero-byte write leaves no log line.
    if (written > 0)
        log_ << QStringLiteral("write ") + nameOf(fd);
    return written;
}

int RecordedBoxFiles::ftruncate(int fd, off_t size)
{
    const QMutexLocker lock(&mutex_);
    const int result = BoxFileSystem::ftruncate(fd, size);
    if (result == 0)
        log_ << QStringLiteral("truncate ") + nameOf(fd);
    return result;
}

int RecordedBoxFiles::flush(int fd, bool dataOnly)
{
    QMutexLocker lock(&mutex_);
    const QString name = nameOf(fd);
    // Failing is decided by file name, so it hits every descriptor of that file, including ones
    // opened after failFlushesOf.
    if (failing_.contains(name)) {
        errno = EIO;
        return -1;
    }
    lock.unlock(); // a flush may take long: writes go on meanwhile, as they do without this layer
    // The name was read before unlocking, so a close of fd during the sleep or sync still logs
    // under the old name.
    std::this_thread::sleep_for(flushTime_);
    const int result = dataOnly ? BoxFileSystem::fdatasync(fd) : BoxFileSystem::fsync(fd);
    lock.relock();
    if (result == 0)
        log_ << (name == QLatin1String("directory")
                     ? QStringLiteral("flush directory")
                     : (dataOnly ? QStringLiteral("flush ") : QStringLiteral("sync ")) + name);
    return result;
}

int RecordedBoxFiles::fdatasync(int fd)
{
    return flush(fd, true);
}

int RecordedBoxFiles::fsync(int fd)
{
    return flush(fd, false);
}

int RecordedBoxFiles::rename(const QByteArray& from, const QByteArray& to)
{
    const QMutexLocker lock(&mutex_);
    const int result = BoxFileSystem::rename(from, to);
    if (result == 0)
        log_ << QStringLiteral("rename %1 %2").arg(fileNameOf(from), fileNameOf(to));
    return result;
}

int RecordedBoxFiles::unlink(const QByteArray& path)
{
    const QMutexLocker lock(&mutex_);
    const int result = BoxFileSystem::unlink(path);
    if (result == 0)
        log_ << QStringLiteral("remove ") + fileNameOf(path);
    return result;
}

// ---- PowerCutFiles

QMap<QString, QByteArray> PowerCutFiles::leftAfterPowerCut() const
{
    const QMutexLocker lock(&mutex_);
    QMap<QString, QByteArray> left;
    for (const auto& [name, file] : flushedNames_) {
        const auto it = flushed_.find(file);
        left.insert(name, it != flushed_.end() ? it->second : QByteArray()); // never flushed: empty
    }
    return left;
}

int PowerCutFiles::open(const QByteArray& path, int flags, mode_t mode)
{
    const QMutexLocker lock(&mutex_);
    // Read before opening, so a file that this very open creates does not count as pre-existing
    // and flushed.
    const bool existed = exists(path);
    const int fd = BoxFileSystem::open(path, flags, mode);
    if (fd < 0)
        return fd;
    if (flags & O_DIRECTORY) {
        // -1 marks a directory descriptor: flushing it snapshots the names, not bytes.
        open_[fd] = -1;
        return fd;
    }
    const QString name = fileNameOf(path);
    // A name seen before keeps its number, so reopening a file after close maps to the same
    // flushed bytes.
    if (!names_.contains(name)) {
        const int file = nextFile_++;
        names_[name] = file;
        if (existed) { // from before the store: as flushed as it gets
            flushedNames_[name] = file;
            flushed_[file] = contentOf(fd).value_or(QByteArray());
        }
    }
    open_[fd] = names_[name];
    return fd;
}

int PowerCutFiles::close(int fd)
{
    const QMutexLocker lock(&mutex_);
    open_.erase(fd);
    return BoxFileSystem::close(fd);
}

int PowerCutFiles::flush(int fd, bool dataOnly)
{
    // The sleep and sync run without the mutex, so other calls go on during the slow flush; only
    // the bookkeeping afterwards is locked.
    std::this_thread::sleep_for(flushTime_);
    const int result = dataOnly ? BoxFileSystem::fdatasync(fd) : BoxFileSystem::fsync(fd);
    if (result != 0)
        return result;
    const QMutexLocker lock(&mutex_);
    const int file = open_.at(fd);
    if (file < 0) {
        // A directory flush fixes the whole current name map; after rename uploads.boxc to
        // uploads.box, the name uploads.box now points at the renamed file's number.
        flushedNames_ = names_;
    } else if (const std::optional<QByteArray> content = contentOf(fd)) {
        // Bytes are read back after the real sync, so everything written by then counts as
        // flushed.
        flushed_[file] = *content;
    } else {
        errno = EIO;
        return -1;
    }
    return 0;
}

int PowerCutFiles::fdatasync(int fd)
{
    return flush(fd, true);
}

int PowerCutFiles::fsync(int fd)
{
    return flush(fd, false);
}

int PowerCutFiles::rename(const QByteArray& from, const QByteArray& to)
{
    const QMutexLocker lock(&mutex_);
    const int result = BoxFileSystem::rename(from, to);
    if (result == 0) {
        // The number follows the file to its new name. flushedNames_ is untouched, so until the
        // directory is flushed, a power cut still shows the file under its old name.
        names_[fileNameOf(to)] = names_.at(fileNameOf(from));
        names_.erase(fileNameOf(from));
    }
    return result;
}

int PowerCutFiles::unlink(const QByteArray& path)
{
    const QMutexLocker lock(&mutex_);
    const int result = BoxFileSystem::unlink(path);
    // Only the live name goes; a flushed name stays until the next directory flush.
    if (result == 0)
        names_.erase(fileNameOf(path));
    return result;
}
