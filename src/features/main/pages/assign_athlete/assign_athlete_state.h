#pragma once

#include "features/main/models/assignment.h"
#include "features/main/models/athlete.h"
#include "features/main/models/sensor.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the assign-athlete screen shows: the sensor, the user's athletes, the assignments as they
// were when the screen opened, the search text and the chosen athlete. Equality and the text
// form cover these five; the derived lists follow from them.
class AssignAthleteState final
{
public:
    AssignAthleteState(Sensor sensor, QList<Athlete> allAthletes, QList<Assignment> assignments, QString query = {},
                       std::optional<Athlete> selectedAthlete = std::nullopt);

    const Sensor& sensor() const { return sensor_; }
    const QList<Athlete>& allAthletes() const { return allAthletes_; }
    const QList<Assignment>& assignments() const { return assignments_; }
    const QString& query() const { return query_; }
    const std::optional<Athlete>& selectedAthlete() const { return selectedAthlete_; }

    bool canAssign() const { return selectedAthlete_.has_value(); }
    // The athletes whose name holds the query in any case, ordered by name code unit by code unit.
    const QList<Athlete>& filteredAthletes() const { return filteredAthletes_; }
    const QStringList& assignedAthleteIds() const { return assignedAthleteIds_; }
    bool isAssigned(const Athlete& athlete) const { return assignedAthleteIds_.contains(athlete.id); }

    AssignAthleteState withAllAthletes(QList<Athlete> value) const;
    AssignAthleteState withQuery(QString value) const;
    AssignAthleteState withSelectedAthlete(std::optional<Athlete> value) const;

    bool operator==(const AssignAthleteState& other) const;
    QString toString() const;

private:
    Sensor sensor_;
    QList<Athlete> allAthletes_;
    QList<Assignment> assignments_;
    QString query_;
    std::optional<Athlete> selectedAthlete_;
    QList<Athlete> filteredAthletes_;
    QStringList assignedAthleteIds_;
};
