/*
 * Keeps the encryption key's text in the keychain under keyName and mirrors in encryptionKey_ the
 * last value the keychain confirmed. Each call awaits the Keychain and, on a failure, throws
 * KeychainError before touching that mirror.
 */
#include "features/common/data/local/secure_store.h"

namespace
{

[[noreturn]] void throwKeychainError(const char* action, const KeychainResult& result)
{
    // The message names the item and the keychain's error text, never the value.
    throw KeychainError(std::string("Keychain ") + action + " of " + SecureStore::keyName.toStdString() +
                        " failed: " + result.errorText.toStdString());
}

} // namespace

SecureStore::SecureStore(std::unique_ptr<Keychain> keychain) : keychain_(std::move(keychain)) {}

QCoro::Task<bool> SecureStore::hasEncryptionKey()
{
    const KeychainResult result = co_await keychain_->read(keyName);
    switch (result.status) {
    case KeychainResult::Status::ok:
        encryptionKey_ = result.value;
        co_return true;
    case KeychainResult::Status::notFound:
        encryptionKey_.reset();
        co_return false;
    case KeychainResult::Status::error:
        break;
    }
    // Reached only for an error status; the throw ends the coroutine's task with the exception.
    throwKeychainError("read", result);
}

QCoro::Task<> SecureStore::persistEncryptionKey(QString key)
{
    const KeychainResult result = co_await keychain_->write(keyName, key);
    if (result.status != KeychainResult::Status::ok)
        throwKeychainError("write", result);
    encryptionKey_ = std::move(key);
}

QCoro::Task<> SecureStore::deleteEncryptionKey()
{
    const KeychainResult result = co_await keychain_->remove(keyName);
    // notFound passes, because the item is gone either way.
    if (result.status == KeychainResult::Status::error)
        throwKeychainError("delete", result);
    encryptionKey_.reset();
}
