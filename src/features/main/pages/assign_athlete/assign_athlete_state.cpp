/*
 * Holds the assign-athlete screen's inputs and derives, in the constructor, the filtered athlete
 * list and the assigned athlete ids. Every with-copy goes through that constructor, so the derived
 * lists never lag behind the inputs.
 */
#include "features/main/pages/assign_athlete/assign_athlete_state.h"

#include "features/common/utils/string_ext.h"
#include "features/common/utils/text_form.h"

#include <algorithm>

AssignAthleteState::AssignAthleteState(Sensor sensor, QList<Athlete> allAthletes, QList<Assignment> assignments,
                                       QString query, std::optional<Athlete> selectedAthlete)
    : sensor_(std::move(sensor)), allAthletes_(std::move(allAthletes)), assignments_(std::move(assignments)),
      query_(std::move(query)), selectedAthlete_(std::move(selectedAthlete))
{
    for (const Athlete& athlete : allAthletes_) {
        // Example: with athletes "ann b", "Dan c" and "Bob d" and query "AN", the first two match,
        // and sorting puts "Dan c" first since 'D' comes before 'a'.
        if (containsIgnoreCase(athlete.name(), query_))
            filteredAthletes_.append(athlete);
    }
    // QString's operator< compares UTF-16 code units, so capitals sort before small letters.
    std::stable_sort(filteredAthletes_.begin(), filteredAthletes_.end(),
                     [](const Athlete& a, const Athlete& b) { return a.name() < b.name(); });
    // Kept in assignment order; isAssigned looks athletes up by id in this list.
    for (const Assignment& assignment : assignments_)
        assignedAthleteIds_.append(assignment.athleteId);
}

AssignAthleteState AssignAthleteState::withAllAthletes(QList<Athlete> value) const
{
    return AssignAthleteState(sensor_, std::move(value), assignments_, query_, selectedAthlete_);
}

AssignAthleteState AssignAthleteState::withQuery(QString value) const
{
    return AssignAthleteState(sensor_, allAthletes_, assignments_, std::move(value), selectedAthlete_);
}

AssignAthleteState AssignAthleteState::withSelectedAthlete(std::optional<Athlete> value) const
{
    return AssignAthleteState(sensor_, allAthletes_, assignments_, query_, std::move(value));
}

// The derived lists are left out because they follow from the compared fields.
bool AssignAthleteState::operator==(const AssignAthleteState& other) const
{
    return sensor_ == other.sensor_ && allAthletes_ == other.allAthletes_ && assignments_ == other.assignments_ &&
           query_ == other.query_ && selectedAthlete_ == other.selectedAthlete_;
}

QString AssignAthleteState::toString() const
{
    return TextForm::Builder(QStringLiteral("AssignAthleteState"))
        .field("sensor", sensor_)
        .field("allAthletes", allAthletes_)
        .field("assignments", assignments_)
        .field("query", query_)
        .field("selectedAthlete", selectedAthlete_)
        .str();
}
