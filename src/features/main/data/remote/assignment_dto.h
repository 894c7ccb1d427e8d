#pragma once

#include <QHashFunctions>
#include <QString>

// One assignment as the cloud document holds it: no last-sync time.
struct AssignmentDto {
    QString sensorName;
    QString athleteId;

    bool operator==(const AssignmentDto&) const = default;
    QString toString() const;
};

size_t qHash(const AssignmentDto& dto, size_t seed = 0);
