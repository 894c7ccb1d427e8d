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
struct AssignmentSyncState {
    struct Base {
        QList<Assignment> entries;
        QString updateTime;
        bool operator==(const Base&) const = default;
        QString toString() const;
    };

    std::optional<Base> base;
    QMap<QString, qint64> pending;
    qint64 lastChange = 0;

    bool operator==(const AssignmentSyncState&) const = default;
    QString toString() const;
};
