/*
 * Keeps the boxes of one directory by lowercased name, together with the adapter registry and
 * flusher they share. The references that open returns point into the store's map.
 */
#include "features/main/data/local/box/box_store.h"

#include "features/main/data/local/box/box_cipher.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/box/box_flusher.h"

#include <QDir>

BoxStore::BoxStore(const QString& directory, BoxOptions options)
    : directory_(directory), options_(std::move(options)), flusher_(std::make_unique<BoxFlusher>(options_.runFlush))
{
    // Without a given file system, a default BoxFileSystem is put in before any box receives the
    // options.
    if (!options_.fileSystem)
        options_.fileSystem = std::make_shared<BoxFileSystem>();
    // Example: "/data/box//" becomes "/data/box"; a lone "/" is kept because the size must stay
    // above 1.
    while (directory_.size() > 1 && directory_.endsWith(QLatin1Char('/')))
        directory_.chop(1);
    if (!QDir().mkpath(directory_))
        throw BoxError("Cannot create the box directory " + directory_.toStdString());
}

BoxStore::~BoxStore() = default;

Box& BoxStore::open(const QString& name, const std::optional<QByteArray>& key)
{
    const QString lower = name.toLower();
    // Names are case-insensitive, so "Users" and "users" give the same box. A closed box is not
    // found, and a new Box then replaces its map entry.
    if (Box* box = find(lower))
        return *box;
    auto box = std::make_unique<Box>(directory_, lower, adapters_, key, options_, *flusher_);
    Box& result = *box;
    boxes_[lower] = std::move(box);
    return result;
}

Box* BoxStore::find(const QString& name) const
{
    const auto it = boxes_.find(name.toLower());
    return it != boxes_.end() && it->second->isOpen() ? it->second.get() : nullptr;
}

QCoro::Task<> BoxStore::flushed() const
{
    return flusher_->flushed();
}

QByteArray BoxStore::generateKey()
{
    return secureRandomBytes(32);
}
