#pragma once

#include "features/main/data/local/box/box_store.h"
#include "features/main/data/local/models/db_adapters.h"

#include <QList>

#include <utility>

using Entries = QList<std::pair<BoxKey, BoxValue>>;

// The boxes of a directory opened directly, the way an older version of the app left them.
class RawBoxes final
{
public:
    explicit RawBoxes(const QString& dir) : store_(dir) { registerDbAdapters(store_.adapters()); }
    Box& operator[](const char* name) { return store_.open(QString::fromLatin1(name)); }
    Entries entries(const char* name)
    {
        Box& box = (*this)[name];
        Entries all;
        for (const BoxKey& key : box.keys())
            all.append({key, *box.get(key)});
        return all;
    }

private:
    BoxStore store_;
};
