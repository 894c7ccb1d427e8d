/*
 * Declares AthleteDb with its conversions to and from Athlete, a hash that agrees with its
 * memberwise equality, and the adapter that stores it under type id 2.
 */
#pragma once

#include "features/main/data/local/box/box_adapter.h"
#include "features/main/data/local/models/tag_db.h"
#include "features/main/models/athlete.h"

#include <QList>

// Stored form of Athlete (box "athletes"); tags as a list of TagDb records, order kept.
struct AthleteDb {
    QString id;
    QString emailAddress;
    QString firstName;
    QString lastName;
    QList<TagDb> tags;

    static AthleteDb fromAthlete(const Athlete& athlete);
    Athlete map() const;

    bool operator==(const AthleteDb&) const = default;
    QString toString() const;
};

// Hashes the same five fields that operator== compares, so equal records hash alike.
size_t qHash(const AthleteDb& record, size_t seed = 0);

class AthleteDbAdapter final : public BoxAdapter<AthleteDb>
{
public:
    static constexpr int id = 2;
    AthleteDbAdapter() : BoxAdapter(id) {}
    AthleteDb readRecord(BoxReader& reader) const override;
    void writeRecord(BoxWriter& writer, const AthleteDb& record) const override;
};
