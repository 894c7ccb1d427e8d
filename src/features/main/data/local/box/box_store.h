#pragma once

#include "features/main/data/local/box/box.h"
#include "features/main/data/local/box/box_adapter_registry.h"
#include "features/main/data/local/box/box_options.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>

class BoxFlusher;

// The boxes of one directory and the record kinds they can hold. Each store has its own adapter
// registry, and one flusher that puts what its boxes write on disk. Used on one thread; owns the
// boxes it opened.
class BoxStore final
{
public:
    // Fixes the directory (a trailing "/" dropped; created with its parents when missing).
    explicit BoxStore(const QString& directory, BoxOptions options = {});
    ~BoxStore();
    BoxStore(const BoxStore&) = delete;
    BoxStore& operator=(const BoxStore&) = delete;

    const QString& directory() const { return directory_; }
    BoxAdapterRegistry& adapters() { return adapters_; }

    // Opens or creates the box; an encrypted box takes a 32-byte key. Returns the box already open
    // under that name. Throws BoxError (see Box).
    Box& open(const QString& name, const std::optional<QByteArray>& key = std::nullopt);
    Box* find(const QString& name) const;
    // Completes once everything the boxes wrote before the call is on disk. Throws BoxError when
    // a flush failed, this one or any earlier: then nothing written since can be relied on.
    QCoro::Task<> flushed() const;

    // 32 bytes from the secure random source.
    static QByteArray generateKey();

private:
    QString directory_;
    BoxOptions options_;
    BoxAdapterRegistry adapters_;
    // Destroyed after the boxes: it waits for the flushes they queued.
    std::unique_ptr<BoxFlusher> flusher_;
    std::map<QString, std::unique_ptr<Box>> boxes_;
};
