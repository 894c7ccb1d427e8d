#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <stdexcept>

// The outcome of one keychain call. Only `notFound` means "no such item".
struct KeychainResult {
    enum class Status { ok, notFound, error };
    Status status = Status::ok;
    QString value;     // the text read, for a successful read
    QString errorText; // for `error`; never holds the secret
};

// A keychain error other than "item not found".
class KeychainError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Access to the platform keychain, one text item per key. Used on the UI thread.
class Keychain
{
public:
    virtual ~Keychain() = default;
    virtual QCoro::Task<KeychainResult> read(QString key) = 0;
    virtual QCoro::Task<KeychainResult> write(QString key, QString value) = 0;
    virtual QCoro::Task<KeychainResult> remove(QString key) = 0;
};
