#pragma once

#include "features/main/models/tag.h"

#include <QList>
#include <QString>

// One athlete of the signed-in user; tags in the order the service sent them.
struct Athlete {
    QString id;
    QString emailAddress;
    QString firstName;
    QString lastName;
    QList<Tag> tags;

    // First name, one blank, last name (an empty last name leaves the trailing blank).
    QString name() const { return firstName + QLatin1Char(' ') + lastName; }

    bool operator==(const Athlete&) const = default;
    QString toString() const;
};

size_t qHash(const Athlete& athlete, size_t seed = 0);
