#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSaveFile;
struct evp_md_ctx_st;

// Streams a recording into a file while hashing it with SHA-256, so that no recording is ever
// held in memory whole. The data goes to a temporary file beside the target that replaces the
// target only on commit(); without a commit nothing is left behind. Used on one thread.
class RecordingFileWriter final
{
public:
    // Throws std::runtime_error when the temporary file cannot be created.
    explicit RecordingFileWriter(const QString& filePath);
    ~RecordingFileWriter();
    RecordingFileWriter(const RecordingFileWriter&) = delete;
    RecordingFileWriter& operator=(const RecordingFileWriter&) = delete;

    // Throws std::runtime_error when the write fails (for example a full disk).
    void append(const char* data, qint64 size);
    qint64 size() const { return size_; }
    // The SHA-256 digest of everything appended; call once, after the last append.
    QByteArray digest();
    // Writes everything out to the disk, moves the file into place and flushes its directory;
    // throws on failure.
    void commit();

private:
    [[noreturn]] void fail(const QString& what) const;

    QString filePath_;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> hash_;
    qint64 size_ = 0;
};
