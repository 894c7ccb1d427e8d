#pragma once

#include "features/common/data/local/keychain.h"

#include <QMap>

// An in-memory keychain whose next answers can be forced to fail.
class FakeKeychain final : public Keychain
{
public:
    QCoro::Task<KeychainResult> read(QString key) override;
    QCoro::Task<KeychainResult> write(QString key, QString value) override;
    QCoro::Task<KeychainResult> remove(QString key) override;

    QMap<QString, QString> items;
    // When set, every call answers with this error instead of touching `items`.
    bool failing = false;
    int writeCount = 0;
};
