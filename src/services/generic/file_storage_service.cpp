/*
 * Resolves the app's directories once in init and builds paths inside them from validated plain
 * names. Writes go through QSaveFile: the bytes land in a temporary file beside the target, and
 * commitFile flushes and renames it and then flushes the directory, so readers see either the old
 * file or the whole new one. Bundled assets are loaded from the external assets directory or from
 * Qt resources. They are copied into app-support either once or, through keepAcceptedAsset, after
 * passing a caller's test.
 */
#include "services/generic/file_storage_service.h"

#include "services/generic/logger.h"
#include "start/build_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <uuid/uuid.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace
{

QString inDirectory(const QString& dir, const QString& name)
{
    // Validated before joining, so a name such as "../x" can never reach outside the directory.
    if (!FileStorageService::isPlainFileName(name))
        throw std::invalid_argument("Not a plain file name: " + name.toStdString());
    return dir + QLatin1Char('/') + name;
}

void writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    // If open or write throws first, the uncommitted QSaveFile discards its temporary file and the
    // target stays as it was.
    FileStorageService::commitFile(file);
}

} // namespace

void FileStorageService::init()
{
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/inner");
    if (!QDir().mkpath(temp))
        throw std::runtime_error("Cannot create the temporary directory " + temp.toStdString());
    // Each field is set only after its directory exists; a throw leaves the later fields empty.
    tempDir_ = temp;
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // An empty location is treated as a failure, like a directory that cannot be made.
    if (support.isEmpty() || !QDir().mkpath(support))
        throw std::runtime_error("Cannot create the application-support directory " + support.toStdString());
    appSupportDir_ = support;
    appDocumentsDir_ = appSupportDir_;
    downloadsDir_ = appDocumentsDir_;
}

bool FileStorageService::isPlainFileName(const QString& name)
{
    // Any ".." is rejected, even inside a name such as "a..b". For example, "rec.asi" passes,
    // while "." and "dir/rec.asi" fail.
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

QString FileStorageService::appSupportFile(const QString& name) const
{
    return inDirectory(appSupportDir_, name);
}

QString FileStorageService::appDocumentsFile(const QString& name) const
{
    return inDirectory(appDocumentsDir_, name);
}

QString FileStorageService::newTimeUuid()
{
    uuid_t uuid;
    uuid_generate_time(uuid);
    // 36 characters of UUID text plus the terminating NUL.
    char text[37];
    uuid_unparse_lower(uuid, text);
    return QString::fromLatin1(text);
}

QString FileStorageService::newRecordingFileName()
{
    return newTimeUuid() + QStringLiteral(".asi");
}

void FileStorageService::copyFile(const QString& source, const QString& target, const std::atomic<bool>* stop)
{
    // Small chunks: memory stays flat for a large recording and a stop request is seen soon.
    constexpr qint64 chunkSize = 1 << 20;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read " + source.toStdString() + ": " + in.errorString().toStdString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot write " + target.toStdString() + ": " + out.errorString().toStdString());
    // One buffer of 1 << 20 = 1,048,576 bytes, reused for every chunk.
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    for (;;) {
        // A throw here or below leaves the QSaveFile uncommitted, so its temporary file is
        // discarded and the target is left untouched.
        if (stop && stop->load())
            throw std::runtime_error("The copy to " + target.toStdString() + " was stopped: the app is quitting");
        const qint64 read = in.read(chunk.data(), chunkSize);
        if (read < 0)
            throw std::runtime_error("Cannot read " + source.toStdString() + ": " + in.errorString().toStdString());
        // End of file. An empty source gets here on the first read and becomes an empty target.
        if (read == 0)
            break;
        if (out.write(chunk.constData(), read) != read)
            throw std::runtime_error("Cannot write " + target.toStdString() + ": " + out.errorString().toStdString());
    }
    commitFile(out);
}

void FileStorageService::commitFile(QSaveFile& file)
{
    // The write buffer first: commit() would lose the error of this last write and put a cut
    // file in place.
    if (!file.flush() || !file.commit()) {
        // Taken before cancelWriting discards the temporary file.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw std::runtime_error("Cannot write " + file.fileName().toStdString() + ": " + reason.toStdString());
    }
    // The rename lives in the directory: until that is flushed too, a power loss can lose the file.
    flushDirectoryOf(file.fileName());
}

void FileStorageService::flushDirectoryOf(const QString& filePath)
{
    const QByteArray directory = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = fd >= 0 && ::fsync(fd) == 0;
    // Saved at once so that close cannot overwrite it; when open failed, it holds open's error.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!flushed)
        throw std::runtime_error(QStringLiteral("Failed to flush the directory of %1: %2")
                                     .arg(filePath, QString::fromLocal8Bit(std::strerror(error)))
                                     .toStdString());
}

QString FileStorageService::randomAppDocumentsFile() const
{
    return appDocumentsFile(newRecordingFileName());
}

QString FileStorageService::saveFileFromString(const QString& content, const QString& name) const
{
    const QString path = appDocumentsFile(name);
    writeAtomically(path, content.toUtf8());
    return path;
}

QString FileStorageService::saveFileFromAssets(const QString& assetPath) const
{
    // Only the last segment names the copy: "firmware/tool.bin" is kept as "tool.bin".
    const QString path = appSupportFile(assetPath.section(QLatin1Char('/'), -1));
    // An existing copy is returned as it is, without comparing it to the asset.
    if (QFile::exists(path))
        return path;
    writeAtomically(path, loadAsset(assetPath));
    return path;
}

std::optional<FileStorageService::KeptFile>
FileStorageService::keepAcceptedAsset(const QString& assetPath,
                                      const std::function<bool(const QByteArray&)>& accepts) const
{
    const QString path = appSupportFile(assetPath.section(QLatin1Char('/'), -1));
    QFile copy(path);
    // An unreadable copy counts as none: an accepted asset then replaces it.
    const std::optional<QByteArray> kept =
        copy.open(QIODevice::ReadOnly) ? std::optional(copy.readAll()) : std::nullopt;
    copy.close();
    // Throws when the asset is missing; that error is not caught here.
    const QByteArray asset = loadAsset(assetPath);
    if (accepts(asset)) {
        // A missing copy never equals the asset, so the asset is written. Example: an accepted
        // asset equal to the copy returns the path with written set to false.
        if (kept == asset)
            return KeptFile{path, false};
        try {
            writeAtomically(path, asset);
            return KeptFile{path, true};
        } catch (const std::runtime_error& error) {
            // A full disk must not stop the start: the copy already kept serves until a later try.
            Logger(QStringLiteral("FileStorageService"))
                .warning(QStringLiteral("Failed to keep the asset ") + assetPath + QStringLiteral(": ") +
                         QString::fromStdString(error.what()));
        }
    }
    // Reached when the asset was rejected or its write failed; accepts runs again, this time on
    // the old copy.
    if (kept && accepts(*kept))
        return KeptFile{path, false};
    QFile::remove(path); // a rejected copy that cannot be removed is still never answered
    return std::nullopt;
}

QByteArray FileStorageService::loadAsset(const QString& assetPath)
{
    // Bundled assets are Qt resources. The external assets directory comes first: the firmware
    // package and tool for real sensors are installed there, in place of the bundled placeholder.
    for (const QString& candidate :
         {BuildSettings::externalAssetsDir() + QLatin1Char('/') + assetPath, QStringLiteral(":/") + assetPath}) {
        // Example: "fw/x.bin" is tried first as <external assets dir>/fw/x.bin and then as the
        // resource :/fw/x.bin; the first file that opens wins.
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    throw std::runtime_error("Asset not found: " + assetPath.toStdString());
}
