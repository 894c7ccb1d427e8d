#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

// Binds a sensor (by its cleaned name) to an athlete for the signed-in user.
struct Assignment {
    QString sensorName;
    QString athleteId;
    std::optional<QDateTime> lastSyncDateTime;

    // Copies with one field replaced; passing std::nullopt sets the field to absent.
    Assignment withSensorName(QString value) const;
    Assignment withAthleteId(QString value) const;
    Assignment withLastSyncDateTime(std::optional<QDateTime> value) const;

    bool operator==(const Assignment&) const = default;
    QString toString() const;
};

size_t qHash(const Assignment& assignment, size_t seed = 0);
