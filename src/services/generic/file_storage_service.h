#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class QSaveFile;

// Knows the app's directories and creates the files other classes write. On the desktop every
// file lives in the application-support directory, which also serves as documents and downloads.
// Immutable after init, so a worker's own copy may be used on its thread.
class FileStorageService final
{
public:
    void init();

    const QString& tempDir() const { return tempDir_; }
    const QString& appSupportDir() const { return appSupportDir_; }
    const QString& appDocumentsDir() const { return appDocumentsDir_; }
    const QString& downloadsDir() const { return downloadsDir_; }

    // Paths inside the directory; the file is not created. `name` must be a plain file name
    // (see isPlainFileName), else std::invalid_argument.
    QString appSupportFile(const QString& name) const;
    QString appDocumentsFile(const QString& name) const;
    // A new "<version-1 UUID>.asi" path in the documents directory.
    QString randomAppDocumentsFile() const;
    // Writes `content` as UTF-8, replacing the file (written and put in place as copyFile does);
    // returns its path.
    QString saveFileFromString(const QString& content, const QString& name) const;
    // Copies the asset to app-support under the asset path's last segment unless that file
    // already exists; returns its path. Written to a temporary file and renamed, so a crash
    // never leaves a truncated copy behind.
    QString saveFileFromAssets(const QString& assetPath) const;

    struct KeptFile {
        QString path;
        bool written = false; // the copy was made or replaced by this call
    };
    // Like saveFileFromAssets, for an asset that must pass `accepts` (given the bytes) to be kept:
    // an accepted asset replaces a copy that differs from it; else (or when the copy cannot be
    // written, which is logged) an accepted copy already there stays, and a copy that `accepts`
    // rejects is removed. None when no accepted copy is kept. Throws when the asset is missing.
    std::optional<KeptFile> keepAcceptedAsset(const QString& assetPath,
                                              const std::function<bool(const QByteArray&)>& accepts) const;

    // No "/", no "..", no NUL, not empty.
    static bool isPlainFileName(const QString& name);
    static QString newRecordingFileName();
    // A new version-1 UUID as lower-case text.
    static QString newTimeUuid();
    // Copies `source` to `target` in chunks, replacing any file there; written to a temporary
    // file beside the target, flushed, renamed and its directory flushed, so a failed copy leaves
    // nothing behind and a finished one survives a power loss. Throws std::runtime_error when the
    // source cannot be read, the copy not written, or `stop` is set between two chunks. Safe on
    // any thread.
    static void copyFile(const QString& source, const QString& target, const std::atomic<bool>* stop = nullptr);
    // Puts a file written through `file` in place: writes out what it still buffers, renames it
    // over its target and flushes the directory, so that the whole file survives a power loss.
    // Throws std::runtime_error (and leaves the target as it was) when any step fails.
    static void commitFile(QSaveFile& file);
    // Flushes the directory that holds `filePath`, so that a file put in place there under that
    // name survives a power loss. Throws std::runtime_error when it fails.
    static void flushDirectoryOf(const QString& filePath);

private:
    static QByteArray loadAsset(const QString& assetPath);
    QString tempDir_;
    QString appSupportDir_;
    QString appDocumentsDir_;
    QString downloadsDir_;
};
