#pragma once

#include "features/main/models/assignment.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// What this computer knows of one user's cloud assignment list. `base` is the last cloud list
// it saw and kept: one entry per sensor in cloud order (no last-sync times) and the document's
// update time ("" when there was no document); every merge of a cloud list compares both sides
// with it. `pending` holds each sensor whose local change no confirmed cloud write holds yet,
// with the number of the change that made it; `lastChange` is the number of the latest change
// (one number per user action, so a write confirms exactly the changes made before it).
// `unanswered` holds the writes sent whose answer was not had (the app ended, the connection
// broke): each marks the document with `writerId` and its number, so a later read tells whether
// it landed.
struct AssignmentSyncState {
    struct Base {
        QList<Assignment> entries;
        QString updateTime;
        bool operator==(const Base&) const = default;
        QString toString() const;
    };
    struct Write {
        qint64 number = 0;
        qint64 change = 0;         // the latest change it holds
        QString readUpdateTime;    // the document's update time it was written over
        QList<Assignment> entries; // what it wrote
        bool operator==(const Write&) const = default;
        QString toString() const;
    };

    std::optional<Base> base;
    QMap<QString, qint64> pending;
    qint64 lastChange = 0;
    QString writerId;
    qint64 lastWrite = 0;
    QList<Write> unanswered;

    bool operator==(const AssignmentSyncState&) const = default;
    QString toString() const;
};
