#pragma once

#include "features/common/data/local/keychain.h"

#include <memory>
#include <optional>

// Holds the one secret of the app in the keychain: the text form of the key that encrypts the
// credentials box. Used on the UI thread; owned by the service registry.
class SecureStore final
{
public:
    explicit SecureStore(std::unique_ptr<Keychain> keychain);

    // True when the item exists. Only "not found" means false; any other keychain error throws
    // KeychainError, so a caller never replaces a key it merely failed to read.
    QCoro::Task<bool> hasEncryptionKey();
    QCoro::Task<> persistEncryptionKey(QString key);
    // Deleting a missing item is not an error.
    QCoro::Task<> deleteEncryptionKey();
    // The last value read, written or deleted.
    const std::optional<QString>& encryptionKey() const { return encryptionKey_; }

    static inline const QString keyName = QStringLiteral("key.encryption.store.key");

private:
    std::unique_ptr<Keychain> keychain_;
    std::optional<QString> encryptionKey_;
};
