/*
 * Reads fuzz inputs as a little-endian byte stream, writes seeds in the same layout, and prepares
 * a temporary application-support folder with a fixed keychain so a LocalStore can be opened on
 * box files taken from an input. Bytes hands out reads that come up short at the end of the data,
 * and packBoxFiles writes the sections that unpackBoxFiles reads back. A StoreFolder points
 * XDG_DATA_HOME at its folder before its file storage is created, so it must exist before its box
 * files are written, read or opened as a store.
 */
#include "fuzz_support.h"

#include "features/common/data/local/secure_store.h"
#include "features/main/data/local/box/box.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/assignments_key.h"
#include "services/generic/file_storage_service.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <stdexcept>

namespace Fuzz
{

quint8 Bytes::byte()
{
    const QByteArrayView bytes = take(1);
    return bytes.isEmpty() ? 0 : quint8(bytes.front());
}

quint16 Bytes::u16()
{
    const QByteArrayView bytes = take(2);
    // A short read still consumes the bytes that were left and yields 0.
    return bytes.size() == 2 ? qFromLittleEndian<quint16>(bytes.data()) : 0;
}

quint32 Bytes::u32()
{
    const QByteArrayView bytes = take(4);
    return bytes.size() == 4 ? qFromLittleEndian<quint32>(bytes.data()) : 0;
}

QByteArrayView Bytes::take(qsizetype count)
{
    // A count past the remaining bytes shrinks to what is left, and a negative one becomes 0: with
    // 10 bytes and pos_ at 8, take(4) returns 2 bytes and pos_ becomes 10.
    count = std::clamp<qsizetype>(count, 0, data_.size() - pos_);
    const QByteArrayView bytes = data_.sliced(pos_, count);
    pos_ += count;
    return bytes;
}

void appendU16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray assignmentsKey()
{
    return AssignmentsKey::fernetKey(userEmail, userId);
}

BoxFiles unpackBoxFiles(Bytes& input)
{
    BoxFiles files;
    while (!input.atEnd()) {
        const quint8 index = input.byte();
        const QByteArrayView bytes = input.take(input.u32());
        // The index wraps over the seven boxes, so index 9 lands in box 2. An oversized count just
        // takes the rest of the input.
        files[index % files.size()].append(bytes);
    }
    return files;
}

QByteArray packBoxFiles(const BoxFiles& files)
{
    QByteArray input;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].isEmpty())
            continue;
        // One byte holds the index, which is the single byte that unpackBoxFiles reads.
        input.append(char(i));
        appendU32(input, quint32(files[i].size()));
        input.append(files[i]);
    }
    return input;
}

QByteArray boxKey()
{
    return QByteArray(32, '\x5a');
}

QCoro::Task<KeychainResult> FixedKeychain::read(QString key)
{
    // Only the secure store's own key is found; any other key reports notFound.
    if (key != SecureStore::keyName)
        co_return KeychainResult{KeychainResult::Status::notFound, {}, {}};
    co_return KeychainResult{
        KeychainResult::Status::ok, QString::fromLatin1(boxKey().toBase64(QByteArray::Base64UrlEncoding)), {}};
}

QCoro::Task<KeychainResult> FixedKeychain::write(QString, QString)
{
    co_return KeychainResult{};
}

QCoro::Task<KeychainResult> FixedKeychain::remove(QString)
{
    co_return KeychainResult{};
}

StoreFolder::StoreFolder()
{
    if (!home_.isValid())
        throw std::runtime_error("Cannot create a temporary folder");
    // Set before the file storage is created and initialised, so the storage is built with the
    // variable already pointing at home_.
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    files_ = std::make_unique<FileStorageService>();
    files_->init();
    secureStore_ = std::make_unique<SecureStore>(std::make_unique<FixedKeychain>());
}

StoreFolder::~StoreFolder() = default;

void StoreFolder::writeBoxFiles(const BoxFiles& files) const
{
    for (size_t i = 0; i < files.size(); ++i) {
        QFile file(files_->appSupportFile(QString::fromLatin1(boxNames[i]) + QLatin1String(Box::mainExtension)));
        // A failed open or a short write throws, so no target runs on a partly written box.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(files[i]) != files[i].size())
            throw std::runtime_error("Cannot write a box file");
    }
}

BoxFiles StoreFolder::readBoxFiles() const
{
    BoxFiles files;
    for (size_t i = 0; i < files.size(); ++i) {
        QFile file(files_->appSupportFile(QString::fromLatin1(boxNames[i]) + QLatin1String(Box::mainExtension)));
        // A box file that cannot be opened reads as an empty array.
        if (file.open(QIODevice::ReadOnly))
            files[i] = file.readAll();
    }
    return files;
}

std::unique_ptr<LocalStore> StoreFolder::openStore()
{
    auto store = std::make_unique<LocalStore>(*secureStore_, *files_);
    runTask(store->init(false));
    return store;
}

} // namespace Fuzz
