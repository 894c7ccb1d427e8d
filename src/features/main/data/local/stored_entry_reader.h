#pragma once

#include "features/main/data/local/box/box.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/models/db_format_error.h"
#include "services/generic/logger.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// Reads the entries of the local store's boxes as the kinds their keys hold. A value that cannot
// be read so (a value of another kind, a record of another shape, an unknown stored name, a date
// text off its pattern: written by another version of the app or by other code) is skipped: the
// read answers as if the entry were absent, and a warning names the entry once per run. Nothing is
// deleted: the entry stays in its file until a write replaces it. Errors of the box itself (a file
// that cannot be read) still reach the caller. UI thread; owned by LocalStore.
class StoredEntryReader final
{
public:
    explicit StoredEntryReader(Logger log) : log_(std::move(log)) {}

    // `read` turns the stored value into a T, or into none when the value is of another kind;
    // it may throw DbFormatError. An absent entry and a stored absent value read as none.
    template <typename T, typename Read> std::optional<T> read(const Box& box, const BoxKey& key, Read read) const
    {
        try {
            const std::optional<BoxValue> value = box.get(key);
            if (!value || value->isNull())
                return std::nullopt;
            if (std::optional<T> result = read(*value))
                return result;
            skipped(box, key, QStringLiteral("the value is of another kind"));
        } catch (const BoxRecordError& error) {
            skipped(box, key, QString::fromStdString(error.what()));
        } catch (const DbFormatError& error) {
            skipped(box, key, QString::fromStdString(error.what()));
        }
        return std::nullopt;
    }

    std::optional<QString> text(const Box& box, const BoxKey& key) const
    {
        return read<QString>(box, key, [](const BoxValue& value) { return value.toText(); });
    }
    std::optional<bool> boolean(const Box& box, const BoxKey& key) const
    {
        return read<bool>(box, key, [](const BoxValue& value) { return value.toBoolean(); });
    }
    std::optional<qint64> integer(const Box& box, const BoxKey& key) const
    {
        return read<qint64>(box, key, [](const BoxValue& value) { return value.toInteger(); });
    }

    // The stored record `Db` of the entry, turned by `map` (a Db -> record function that may throw
    // DbFormatError) into what the store hands out.
    template <typename Db, typename Map> auto record(const Box& box, const BoxKey& key, Map map) const
    {
        using Record = decltype(map(std::declval<const Db&>()));
        return read<Record>(box, key, [&map](const BoxValue& value) -> std::optional<Record> {
            const Db* db = value.recordAs<Db>();
            return db ? std::optional<Record>(map(*db)) : std::nullopt;
        });
    }
    template <typename Db> auto record(const Box& box, const BoxKey& key) const
    {
        return record<Db>(box, key, [](const Db& db) { return db.map(); });
    }

    // The readable records of every key of `box` that `wanted` accepts, in key order.
    template <typename Db, typename Wanted> auto records(const Box& box, Wanted wanted) const
    {
        QList<decltype(std::declval<const Db&>().map())> list;
        for (const BoxKey& key : box.keys()) {
            if (!wanted(key))
                continue;
            if (auto record = this->record<Db>(box, key))
                list << std::move(*record);
        }
        return list;
    }

private:
    void skipped(const Box& box, const BoxKey& key, const QString& reason) const;

    Logger log_;
    mutable QSet<QString> warned_; // "box/key" of every entry already named in a warning
};
