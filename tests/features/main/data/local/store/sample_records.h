/*
 * Fixed records for the local store tests: a UTC time helper, two users, one set of credentials,
 * firmware info, and factories for athletes, assignments and uploads. The factories fill their
 * remaining fields from the id, so each call stays short. Equal arguments always give equal
 * records, which lets tests compare what they saved against a freshly built sample. deliverNotices
 * runs the queued events that store change notices travel through.
 */
#pragma once

#include "features/main/models/assignment.h"
#include "features/main/models/athlete.h"
#include "features/main/models/firmware_info.h"
#include "features/main/models/upload.h"
#include "features/main/models/user.h"
#include "features/main/models/user_credentials.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

// Records for the local store's tests. Times are whole seconds: the store keeps no fractions.
namespace Samples
{

inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

inline const User ann{"u1", "ann@example.com", "Ann", "Lee"};
inline const User bob{"u2", "bob@example.com", "Bob", "Ray"};

inline const UserCredentials annCredentials{"access-token-of-ann", "refresh-token-of-ann", "ann@example.com",
                                            utc(2026, 3, 1, 10, 30, 5)};

inline Athlete athlete(QString id, QString first, QString last, QList<Tag> tags = {})
{
    // The email is built from the id, so athletes with different ids never share an address.
    return Athlete{id, id + "@example.com", first, last, tags};
}

inline Assignment assignment(QString sensor, QString athleteId, std::optional<QDateTime> lastSync = std::nullopt)
{
    return Assignment{sensor, athleteId, lastSync};
}

inline Upload upload(QString id, QString sensor = "S1", UploadStatus status = UploadStatus::inProgress)
{
    // Every sample upload uses athlete "a1", a file name made from the id, and one fixed
    // whole-second time. Tests vary only the id, sensor and status.
    return Upload{id, sensor, "a1", id + ".asi", utc(2026, 2, 3, 4, 5, 6), status, std::nullopt};
}

inline const FirmwareInfo firmware{"0.16.1", "appTavrick-0_16_1.zip"};

// Runs the queued change notices and the emissions they lead to.
inline void deliverNotices()
{
    // Each round delivers the events already posted. Repeating it lets events posted while earlier
    // ones are handled also run, up to four steps deep.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents();
}

} // namespace Samples
