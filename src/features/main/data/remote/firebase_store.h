#pragma once

#include "features/main/data/remote/assignments_feed.h"
#include "features/main/data/remote/firebase_store_result.h"
#include "features/main/models/assignment.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class DocumentStoreClient;

// Keeps the signed-in user's assignments in the cloud document store: one document per user in
// "tavrick-users", field "assignments" holding the list encrypted with a key derived from the
// user's e-mail address and id. UI thread only; a long-lived service of the registry.
class FirebaseStore final
{
public:
    // Marks a write as one computer's: the document's field "assignmentsWrite_<writerId>" holds
    // the write's number, so that computer can tell later whether a write it had no answer to
    // landed. `writerId`: letters and digits.
    struct WriteMark {
        QString writerId;
        qint64 number = 0;
    };

    FirebaseStore(std::unique_ptr<DocumentStoreClient> client, Clock& clock);
    ~FirebaseStore();

    // Writes the list (set-merge) and waits for the store's confirmation. With
    // `expectedUpdateTime` (a read's CloudAssignments::updateTime) it writes only if the document
    // is still as read, else fails with `changedMeanwhile`. Never throws.
    QCoro::Task<FirebaseStoreResult> saveAssignments(QList<Assignment> assignments, QString emailAddress,
                                                     QString userId,
                                                     std::optional<QString> expectedUpdateTime = std::nullopt,
                                                     std::optional<WriteMark> mark = std::nullopt);
    // Reads the user's cloud list once, with the mark of `writerId`'s writes (none when empty),
    // giving up after `timeout`. Never throws.
    QCoro::Task<CloudRead> readAssignments(QString emailAddress, QString userId, QString writerId,
                                           std::chrono::milliseconds timeout);
    // A feed of the user's cloud lists; it reads nothing until started.
    std::unique_ptr<AssignmentsFeed> assignmentsChanges(const QString& emailAddress, const QString& userId);

    static inline const QString collection = QStringLiteral("tavrick-users");
    static QString writeMarkField(const QString& writerId) { return QStringLiteral("assignmentsWrite_") + writerId; }

private:
    std::unique_ptr<DocumentStoreClient> client_;
    Clock& clock_;
};
