/*
 * Writes a recording through a QSaveFile while feeding each appended chunk to an OpenSSL SHA-256
 * context, to be used in the order append, digest, commit.
 */
#include "services/custom/recording_file_writer.h"

#include "services/generic/file_storage_service.h"

#include <QSaveFile>

#include <openssl/evp.h>

#include <stdexcept>

RecordingFileWriter::RecordingFileWriter(const QString& filePath)
    : filePath_(filePath), file_(std::make_unique<QSaveFile>(filePath)), hash_(EVP_MD_CTX_new(), EVP_MD_CTX_free)
{
    // The hash context is set up before the file is opened, so a hashing failure throws before any
    // temporary file is opened.
    if (!hash_ || EVP_DigestInit_ex(hash_.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("Failed to start SHA-256");
    if (!file_->open(QIODevice::WriteOnly))
        fail(QStringLiteral("open"));
}

RecordingFileWriter::~RecordingFileWriter()
{
    // After a commit the file is closed and nothing happens here; otherwise the temporary file is
    // discarded.
    if (file_->isOpen())
        file_->cancelWriting();
}

void RecordingFileWriter::fail(const QString& what) const
{
    throw std::runtime_error(
        QStringLiteral("Failed to %1 recording file %2: %3").arg(what, filePath_, file_->errorString()).toStdString());
}

void RecordingFileWriter::append(const char* data, qint64 size)
{
    if (size <= 0)
        return;
    EVP_DigestUpdate(hash_.get(), data, size_t(size));
    if (file_->write(data, size) != size)
        fail(QStringLiteral("write"));
    size_ += size;
}

QByteArray RecordingFileWriter::digest()
{
    // The buffer takes the largest digest size and is cut to the length written, 32 bytes for
    // SHA-256.
    QByteArray digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    EVP_DigestFinal_ex(hash_.get(), reinterpret_cast<unsigned char*>(digest.data()), &length);
    digest.truncate(length);
    return digest;
}

void RecordingFileWriter::commit()
{
    FileStorageService::commitFile(*file_);
}
