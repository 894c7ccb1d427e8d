/*
 * Answers from the in-memory items map, and each call checks `failing` first; a failing call
 * returns the shared error result without touching items or writeCount.
 */
#include "support/fake_keychain.h"

namespace
{
const KeychainResult failure{KeychainResult::Status::error, {}, QStringLiteral("backend unavailable")};
const KeychainResult notFound{KeychainResult::Status::notFound, {}, {}};
} // namespace

QCoro::Task<KeychainResult> FakeKeychain::read(QString key)
{
    if (failing)
        co_return failure;
    if (!items.contains(key))
        co_return notFound;
    co_return KeychainResult{KeychainResult::Status::ok, items.value(key), {}};
}

QCoro::Task<KeychainResult> FakeKeychain::write(QString key, QString value)
{
    if (failing)
        co_return failure;
    // Counts only writes that got past the failure check.
    ++writeCount;
    items.insert(key, value);
    co_return KeychainResult{};
}

QCoro::Task<KeychainResult> FakeKeychain::remove(QString key)
{
    if (failing)
        co_return failure;
    // QMap::remove returns how many entries went, so 0 means the key was absent.
    if (items.remove(key) == 0)
        co_return notFound;
    co_return KeychainResult{};
}
