#pragma once

#include "features/common/data/local/keychain.h"

// The Secret Service keychain through QtKeychain; the plaintext fallback is off.
class QtKeychain final : public Keychain
{
public:
    explicit QtKeychain(QString serviceName = QStringLiteral("tavrick-sync"));

    QCoro::Task<KeychainResult> read(QString key) override;
    QCoro::Task<KeychainResult> write(QString key, QString value) override;
    QCoro::Task<KeychainResult> remove(QString key) override;

private:
    QString serviceName_;
};
