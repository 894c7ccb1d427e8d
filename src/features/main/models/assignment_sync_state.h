#pragma once

#include "features/main/models/assignment.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// What this computer knows of one user's cloud assignment list. `base`: a cloud list was seen and
// kept, with the document's update time then ("" when there was no document); without one, a
// meeting with the cloud follows the sign-in rules. `pending` holds each sensor whose local change
// no confirmed cloud write holds yet: the number of the user action that made it (one number per
// action, `lastChange` the latest, so a write confirms exactly the changes made before it) and the
// value it gave the sensor. A user's change is recorded as `intended` before the local list is
// written: it joins `pending` once the list shows it, and counts for nothing when the list could
// not be written. `unanswered` holds the writes sent whose answer was not had (the app ended, the
// connection broke), oldest first: each marks the document's field of `writerId` with a number no
// other write carries, so a later read tells whether it landed; `lastMark` is the mark of the last
// write of this id known to have landed (0: none).
struct AssignmentSyncState {
    // Change numbers and marks stay within 1..maxNumber, far below 2^53, the largest integer the
    // local store keeps: counting on from a stored number never leaves what the store can write.
    static constexpr qint64 maxNumber = qint64(1) << 52;

    struct Base {
        QString updateTime;
        bool operator==(const Base&) const = default;
        QString toString() const;
    };
    struct Change {
        qint64 number = 0;
        std::optional<QString> athleteId; // none: the sensor's assignment was removed
        bool operator==(const Change&) const = default;
        QString toString() const;
    };
    struct Write {
        qint64 mark = 0;
        qint64 change = 0;      // the latest change it holds
        QString readUpdateTime; // the document's update time it was written over
        bool operator==(const Write&) const = default;
        QString toString() const;
    };

    std::optional<Base> base;
    QMap<QString, Change> pending;
    QMap<QString, Change> intended;
    qint64 lastChange = 0;
    QString writerId;
    qint64 lastMark = 0;
    QList<Write> unanswered;

    // The pending changes as the local list `local` has them: each intended change the list shows
    // takes the place of what was pending for its sensor (for a sensor named twice, the list shows
    // its last assignment, the one the local store keeps).
    QMap<QString, Change> pendingAsListed(const QList<Assignment>& local) const;

    bool operator==(const AssignmentSyncState&) const = default;
    QString toString() const;
};
