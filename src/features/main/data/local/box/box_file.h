#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

class BoxFileSystem;

// One box file opened for reading and appending (created with mode 0600), changed and flushed
// through a BoxFileSystem. Throws BoxError with the path and the system's reason on any failure.
// Not thread-safe, except for the flushes it hands out; owned by its box.
class BoxFile final
{
public:
    static BoxFile open(std::shared_ptr<BoxFileSystem> files, const QString& path);
    BoxFile() = default;

    bool isOpen() const { return descriptor_ != nullptr; }
    qint64 size() const { return end_; }
    // Exactly `length` bytes at `offset`, or BoxError.
    QByteArray readAt(qint64 offset, qint64 length) const;
    // The same into `into`, which holds at least `length` bytes.
    void readInto(qint64 offset, char* into, qint64 length) const;
    // Writes all bytes at the end; on failure the file may hold part of them (callers truncate).
    void append(QByteArrayView bytes);
    void truncate(qint64 size);
    // Flushes data and metadata now.
    void sync();
    // A flush of the data written so far, to run later on any thread (it keeps the file open
    // until then). The flush throws BoxError when it fails.
    std::function<void()> dataFlush() const;
    void close();

    static bool exists(const QString& path);
    static void rename(BoxFileSystem& files, const QString& from, const QString& to);
    static void remove(BoxFileSystem& files, const QString& path);
    // Flushes the directory's entries: the names of files created, renamed or removed in it.
    static void syncDirectory(BoxFileSystem& files, const QString& directory);

private:
    struct Descriptor;
    BoxFile(std::shared_ptr<Descriptor> descriptor, qint64 end) : descriptor_(std::move(descriptor)), end_(end) {}
    std::shared_ptr<Descriptor> descriptor_;
    qint64 end_ = 0;
};
