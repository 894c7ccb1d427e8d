/*
 * Declares TagDb, an id and a name copied to and from Tag, together with its hash and its adapter
 * under type id 3.
 */
#pragma once

#include "features/main/data/local/box/box_adapter.h"
#include "features/main/models/tag.h"

// Stored form of Tag; only inside AthleteDb.
struct TagDb {
    QString id;
    QString name;

    static TagDb fromTag(const Tag& tag) { return {tag.id, tag.name}; }
    Tag map() const { return {id, name}; }

    bool operator==(const TagDb&) const = default;
    QString toString() const;
};

// Covers the id and the name, the two fields that operator== compares.
size_t qHash(const TagDb& record, size_t seed = 0);

class TagDbAdapter final : public BoxAdapter<TagDb>
{
public:
    static constexpr int id = 3;
    TagDbAdapter() : BoxAdapter(id) {}
    TagDb readRecord(BoxReader& reader) const override;
    void writeRecord(BoxWriter& writer, const TagDb& record) const override;
};
