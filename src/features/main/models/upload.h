#pragma once

#include "features/main/models/athlete.h"
#include "features/main/models/upload_status.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One recording on its way to the cloud. `athlete` is attached for display only and never stored.
struct Upload {
    QString id; // the recording file's name up to its first "."
    QString sensorName;
    QString athleteId;
    QString asiFileName;
    QDateTime uploadDateTime;
    UploadStatus status = UploadStatus::inProgress;
    std::optional<Athlete> athlete;

    // Copies with one field replaced; passing std::nullopt sets the athlete to absent.
    Upload withId(QString value) const;
    Upload withSensorName(QString value) const;
    Upload withAthleteId(QString value) const;
    Upload withAsiFileName(QString value) const;
    Upload withUploadDateTime(QDateTime value) const;
    Upload withStatus(UploadStatus value) const;
    Upload withAthlete(std::optional<Athlete> value) const;

    bool operator==(const Upload&) const = default;
    QString toString() const;
};

size_t qHash(const Upload& upload, size_t seed = 0);
