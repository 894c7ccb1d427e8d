#pragma once

#include <QHashFunctions>
#include <QString>

// One tag of an athlete.
struct Tag {
    QString id;
    QString name;

    bool operator==(const Tag&) const = default;
    QString toString() const;
};

size_t qHash(const Tag& tag, size_t seed = 0);
