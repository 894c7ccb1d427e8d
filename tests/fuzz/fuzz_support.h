#pragma once

#include "features/common/data/local/keychain.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <memory>

class FileStorageService;
class LocalStore;
class SecureStore;

// What the fuzz targets and the seed writer share: how an input is laid out, and the fixed user,
// keys and folders the targets run with. An input is read front to back; past its end a read
// gives zeros or nothing, so every input, however short, is a valid one.
namespace Fuzz
{

class Bytes final
{
public:
    Bytes(const uint8_t* data, size_t size) : data_(reinterpret_cast<const char*>(data), qsizetype(size)) {}

    quint8 byte();
    quint16 u16(); // little-endian
    quint32 u32(); // little-endian
    QByteArrayView take(qsizetype count);
    QByteArrayView rest() { return take(data_.size()); }
    bool atEnd() const { return pos_ == data_.size(); }

private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
};

// Appends what Bytes reads back.
void appendU16(QByteArray& out, quint16 value);
void appendU32(QByteArray& out, quint32 value);

// The signed-in account of the targets.
inline const QString userEmail = QStringLiteral("coach@example.com");
inline const QString userId = QStringLiteral("acc-1");
// The assignments' Fernet key of that account.
QByteArray assignmentsKey();
// The verifier's clock of the Fernet and assignments targets: 2024-05-29T17:26:40Z.
constexpr qint64 nowUnixSeconds = 1717003600;

// The box files of the local store, in this order; an input holds each as
// [index byte][u32 byte count][bytes] (later sections of the same box are appended).
constexpr std::array<const char*, 7> boxNames{"user_credentials", "athletes", "activities",     "assignments",
                                              "uploads",          "other",    "assignment_sync"};
using BoxFiles = std::array<QByteArray, boxNames.size()>;
BoxFiles unpackBoxFiles(Bytes& input);
QByteArray packBoxFiles(const BoxFiles& files);

// A keychain that holds the box key of the credentials box, as the app's keychain would.
class FixedKeychain final : public Keychain
{
public:
    QCoro::Task<KeychainResult> read(QString key) override;
    QCoro::Task<KeychainResult> write(QString key, QString value) override;
    QCoro::Task<KeychainResult> remove(QString key) override;
};
// The 32-byte key of the credentials box that FixedKeychain holds.
QByteArray boxKey();

// A private application-support folder (XDG_DATA_HOME points there for the process) with the
// file storage and the secure store a LocalStore is built on.
class StoreFolder final
{
public:
    StoreFolder();
    ~StoreFolder();
    FileStorageService& files() { return *files_; }
    SecureStore& secureStore() { return *secureStore_; }
    // Writes the box files, replacing what the folder held.
    void writeBoxFiles(const BoxFiles& files) const;
    BoxFiles readBoxFiles() const;
    // Opens a store on the folder as the app's start-up does; rethrows what its init throws.
    std::unique_ptr<LocalStore> openStore();

private:
    QTemporaryDir home_;
    std::unique_ptr<FileStorageService> files_;
    std::unique_ptr<SecureStore> secureStore_;
};

} // namespace Fuzz
