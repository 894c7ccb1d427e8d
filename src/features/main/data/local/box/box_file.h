#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// One box file opened for reading and appending (created with mode 0600). Throws BoxError with
// the path and the system's reason on any failure. Not thread-safe; owned by its box.
class BoxFile final
{
public:
    static BoxFile open(const QString& path);
    BoxFile() = default;
    BoxFile(BoxFile&& other) noexcept;
    BoxFile& operator=(BoxFile&& other) noexcept;
    BoxFile(const BoxFile&) = delete;
    BoxFile& operator=(const BoxFile&) = delete;
    ~BoxFile();

    bool isOpen() const { return fd_ >= 0; }
    qint64 size() const { return end_; }
    // Exactly `length` bytes at `offset`, or BoxError.
    QByteArray readAt(qint64 offset, qint64 length) const;
    // The same into `into`, which holds at least `length` bytes.
    void readInto(qint64 offset, char* into, qint64 length) const;
    // Writes all bytes at the end; on failure the file may hold part of them (callers truncate).
    void append(QByteArrayView bytes);
    void truncate(qint64 size);
    void sync();
    void close();

    static bool exists(const QString& path);
    static void rename(const QString& from, const QString& to);
    static void remove(const QString& path);
    static void syncDirectory(const QString& directory);

private:
    BoxFile(int fd, qint64 end, QString path) : fd_(fd), end_(end), path_(std::move(path)) {}
    int fd_ = -1;
    qint64 end_ = 0;
    QString path_;
};
